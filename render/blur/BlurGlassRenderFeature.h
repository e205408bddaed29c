// BlurGlassRenderFeature: the glass-blur copy on "CombatCamera" while BlurGlassVolume's
// Enable is on; `mat` (settings "mat", Effects/BlurGlassReduce) averages each block of the
// reduction. Glass materials (Effects/BlurGlass) drawn after it in the camera's frame
// sample "_BlurGlassTex"; its injection point must then come before their queue.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/blur/BlurGlassRenderPass.h"

#include <memory>

class BlurGlassRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent evt = engine::RenderPassEvent::AfterRenderingOpaques;
    std::shared_ptr<engine::Material> mat;

    std::unique_ptr<BlurGlassRenderPass> _blurGlassRenderPass;
    // Points into the volume manager's stack. While it is null, AddRenderPasses enqueues nothing.
    BlurGlassVolume* _blurGlassVolume = nullptr;
};
