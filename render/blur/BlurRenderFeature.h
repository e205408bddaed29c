// BlurRenderFeature: the dual blur on "CombatCamera" while DualBlur's Enable is on.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/blur/DualBlurPass.h"

#include <memory>

class BlurRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent _RenderPassEvent = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    // Draws the down and up blur steps. DualBlurPass::Execute records nothing without it or
    // without CombineMat.
    std::shared_ptr<engine::Material> Mat;
    // Used for the full-size sharp copy taken before any blurring.
    std::shared_ptr<engine::Material> CopyRTMat;
    std::shared_ptr<engine::Material> CombineMat;

    std::unique_ptr<DualBlurPass> _dualBlurPass;
    // Looked up in Create; null or a disabled volume keeps the pass from being enqueued.
    DualBlur* _dualBlur = nullptr;
};
