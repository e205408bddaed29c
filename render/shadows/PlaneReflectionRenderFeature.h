// PlaneReflectionRenderFeature: the plane reflection on "CombatCamera" while the
// blended PlaneReflectionVolume has Enable on. Mask is read when the feature is
// created; a later change takes effect when the feature is created again.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/shadows/PlaneReflectionPass.h"

#include <memory>

class PlaneReflectionRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent _evt = engine::RenderPassEvent::BeforeRenderingOpaques;
    std::shared_ptr<engine::LayerMaskParameter> Mask = std::make_shared<engine::LayerMaskParameter>(0u);

    std::unique_ptr<PlaneReflectionPass> _planeReflection;
    engine::RenderTargetHandle _handle;
    PlaneReflectionVolume* _planeReflectionVolume = nullptr;
};
