/*
 * Draws the filtered objects with one override material into a temporary target and publishes the
 * result as a global texture. For each camera the order is SetUp, Configure, Execute,
 * FrameCleanup: SetUp supplies the description and handle that Configure allocates from, and
 * FrameCleanup gives the target back.
 */
#include "render/masks/DepthNormalsPass.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/SceneRendererSource.h"

DepthNormalsPass::DepthNormalsPass(engine::RenderQueueRange renderQueueRange, uint32_t layerMask,
                                   std::shared_ptr<engine::Material> material)
    : depthNormalsMaterial(std::move(material)), m_ShaderTagId(engine::NameId::Of("DepthOnly")) {
    m_FilteringSettings.renderQueueRange = renderQueueRange;
    m_FilteringSettings.layerMask = layerMask;
    m_FilteringSettings.renderingLayerMask = 0xFFFFFFFFu;
}

void DepthNormalsPass::SetUp(const engine::TargetDescriptor& baseDescriptor,
                             engine::RenderTargetHandle handle) {
    // Copied by value, so the format and depth changes below do not reach the camera's own
    // description.
    _descriptor = baseDescriptor;
    _descriptor.colorFormat = engine::TargetFormat::RGBA8;
    _descriptor.depthBufferBits = kDepthBufferBits;
    depthAttachmentHandle = handle;
}

void DepthNormalsPass::Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) {
    cmd.GetTemporaryRT(depthAttachmentHandle.id, _descriptor, engine::TargetFilter::Point);
    ConfigureTarget(depthAttachmentHandle.Identifier());
    ConfigureClear(engine::ClearAll, {0, 0, 0, 1});
}

void DepthNormalsPass::Execute(engine::RenderContext& context, engine::RenderingData& renderingData) {
    engine::CommandBuffer* cmd = engine::CommandBufferPool::Get(m_ProfilerTag);
    {
        engine::ProfilingScope scope(cmd, m_ProfilerTag);
        // The scope's start goes out on its own, as the profiler expects.
        context.ExecuteCommandBuffer(*cmd);
        // Emptied because the same buffer is submitted again at the end, which would otherwise
        // repeat the commands already sent.
        cmd->Clear();
        engine::DrawingSettings drawing{
            {m_ShaderTagId}, engine::SortingCriteria::CommonOpaque, depthNormalsMaterial.get(), 0};
        // Stereo cameras need no multi-eye start here: this pipeline draws one eye per camera.
        // Depth is stored as a fraction of the camera's far plane.
        const engine::Camera* camera = engine::SceneRendererSource::ViewOf(renderingData.cameraData);
        // With the fallback far plane of 100, a point at depth 25 is stored as 0.25.
        cmd->SetGlobalFloat("_FarPlane", camera ? camera->farClipPlane : 100.0f);
        cmd->DrawRenderers(drawing, m_FilteringSettings);
        cmd->SetGlobalTexture("_CameraDepthNormalsTexture", depthAttachmentHandle.Identifier());
    }
    // Submitted after the inner block closes, so that whatever the scope records on destruction is
    // still part of the buffer.
    context.ExecuteCommandBuffer(*cmd);
    engine::CommandBufferPool::Release(cmd);
}

void DepthNormalsPass::FrameCleanup(engine::CommandBuffer& cmd) {
    // The camera target value marks a handle that owns no temporary texture. Resetting to it below
    // makes a second cleanup release nothing until SetUp supplies a handle again.
    if (depthAttachmentHandle != engine::RenderTargetHandle::CameraTarget())
        cmd.ReleaseTemporaryRT(depthAttachmentHandle.id);
    depthAttachmentHandle = engine::RenderTargetHandle::CameraTarget();
}
