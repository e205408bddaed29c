// BlurGlassRenderPass: copies the camera image into "blurGlassTempRT", reduced by
// BlurSize (half-float RGBA, point filtering, with a depth buffer), and publishes it as
// "_BlurGlassTex" until the end of the camera's frame. The feature decides when it runs.
#pragma once

#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPass.h"
#include "render/blur/BlurGlassVolume.h"

class BlurGlassRenderPass : public engine::RenderPass {
public:
    explicit BlurGlassRenderPass(engine::RenderPassEvent evt);

    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    static constexpr const char* k_RenderTag = "BlurGlassRenderPass";

    BlurGlassVolume* _blurGlassVolume = nullptr;
    engine::RenderTargetIdentifier m_source = engine::RenderTargetIdentifier::Camera();
};
