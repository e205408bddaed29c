// The SNN filter (SNNRenderFeature, SNNRenderPass): a symmetric-nearest-neighbour
// smoothing of every camera's image while SNNVolume is on.
#pragma once

#include "engine/pipeline/RenderPass.h"
#include "engine/pipeline/RendererFeature.h"
#include "render/screen/ScreenVolumes.h"

#include <memory>

// The feature builds this pass once per Create and queues the same object again for later cameras
// and frames.
class SNNRenderPass : public engine::RenderPass {
public:
    SNNRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    // Shared with the feature; null makes Execute return early.
    std::shared_ptr<engine::Material> mat;
    static constexpr const char* cmdTag = "SNNRenderPass";
};

class SNNRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    // Copied into the pass by Create, so a later change needs another Create.
    engine::RenderPassEvent evt = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::shared_ptr<engine::Material> mat;
    // Owned here; the renderer gets a plain pointer to it.
    std::unique_ptr<SNNRenderPass> _snnRenderPass;
    // Not owned; stays null until Create.
    SNNVolume* _snnVolume = nullptr;
};
