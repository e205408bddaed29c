// DepthNormalsPass: the opaque objects' "DepthOnly" passes drawn through the
// depth-and-normals material into "_CameraDepthNormalsTexture" (8-bit RGBA with a
// 32-bit depth buffer): view-space normal in red and green, linear depth in blue and
// alpha. Published for the shaders drawn later in the camera's frame.
#pragma once

#include "render/framework/EffectPass.h"

#include <memory>

class DepthNormalsPass : public engine::RenderPass {
public:
    DepthNormalsPass(engine::RenderQueueRange renderQueueRange, uint32_t layerMask,
                     std::shared_ptr<engine::Material> material);

    void SetUp(const engine::TargetDescriptor& baseDescriptor,
               engine::RenderTargetHandle depthAttachmentHandle);
    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void FrameCleanup(engine::CommandBuffer& cmd) override;

    engine::RenderTargetIdentifier m_source;
    static constexpr int kDepthBufferBits = 32;
    engine::RenderTargetHandle depthAttachmentHandle;
    engine::TargetDescriptor _descriptor;
    std::shared_ptr<engine::Material> depthNormalsMaterial;
    engine::FilteringSettings m_FilteringSettings;
    static constexpr const char* m_ProfilerTag = "Render DepthNormals Prepass";
    int m_ShaderTagId;
};
