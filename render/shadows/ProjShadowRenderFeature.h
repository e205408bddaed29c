// ProjShadowRenderFeature: the projected shadows on "CombatCamera" while the blended
// ProjShadowVolume has Enable on.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/shadows/ProjShadowPass.h"

#include <memory>

// Owns the pass and keeps a plain pointer to the stack's component, which it does not own.
class ProjShadowRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent _renderPassEvent = engine::RenderPassEvent::BeforeRenderingOpaques;
    // Both materials are handed to the pass in Create; assigning another one afterwards reaches
    // the pass only when Create runs again.
    std::shared_ptr<engine::Material> shadowMat;
    std::shared_ptr<engine::Material> blurMat;

    std::unique_ptr<ProjShadowPass> _projShadowPass;
    ProjShadowVolume* _shadowVolume = nullptr;
    engine::RenderTargetHandle _shadowTargetHandle;
};
