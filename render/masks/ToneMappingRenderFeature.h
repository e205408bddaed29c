// ToneMappingRenderFeature: the _ToneMappingMask mask on "CombatCamera" while the component's Enable
// is on.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/masks/ToneMappingPass.h"

#include <memory>

class ToneMappingRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent _evt = engine::RenderPassEvent::BeforeRenderingOpaques;

    std::unique_ptr<ToneMappingPass> _toneMappingPass;
    engine::RenderTargetHandle _toneMappingMaskHandle;
    ToneMappingVolume* volume = nullptr;
};
