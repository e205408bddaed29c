// BlurGlassRenderPass: copies the camera image into "blurGlassTempRT", reduced by
// BlurSize (half-float RGBA, with a depth buffer), and publishes it as "_BlurGlassTex"
// until the end of the camera's frame. With its reduce material each texel is the mean of
// the block it covers; without it, a plain copy. The copy is bilinear-filtered: glass
// materials magnify it, and a point-filtered one shows its texels as blocks. The feature
// decides when it runs.
#pragma once

#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPass.h"
#include "render/blur/BlurGlassVolume.h"

#include <memory>

class BlurGlassRenderPass : public engine::RenderPass {
public:
    explicit BlurGlassRenderPass(engine::RenderPassEvent evt,
                                 std::shared_ptr<engine::Material> mat = nullptr);

    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    static constexpr const char* k_RenderTag = "BlurGlassRenderPass";

    BlurGlassVolume* _blurGlassVolume = nullptr;
    std::shared_ptr<engine::Material> mat;
    engine::RenderTargetIdentifier m_source = engine::RenderTargetIdentifier::Camera();
};
