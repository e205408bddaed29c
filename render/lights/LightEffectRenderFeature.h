// LightEffectRenderFeature: enqueues the light-effect pass for "obj_mapCamera" only;
// the pass checks its component.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/lights/LightEffectPass.h"

#include <memory>

class LightEffectRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    std::shared_ptr<engine::Material> lightMat;
    engine::RenderPassEvent evt = engine::RenderPassEvent::BeforeRenderingPostProcessing;

    std::unique_ptr<LightEffectPass> _lightEffectPass;
};
