// BlurGlassRenderFeature: the glass-blur copy on "CombatCamera" while BlurGlassVolume's
// Enable is on.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/blur/BlurGlassRenderPass.h"

#include <memory>

class BlurGlassRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    // Passed to the pass's constructor in Create; a later change does not move an existing pass.
    engine::RenderPassEvent evt = engine::RenderPassEvent::AfterRenderingOpaques;

    std::unique_ptr<BlurGlassRenderPass> _blurGlassRenderPass;
    // Points into the volume manager's stack. While it is null, AddRenderPasses enqueues nothing.
    BlurGlassVolume* _blurGlassVolume = nullptr;
};
