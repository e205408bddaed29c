/*
 * Turns one camera's settings and the active features into a CameraFrame. RecordCamera lets each
 * active feature enqueue its passes, sorts them by injection point, then walks them once, slipping
 * the built-in draws in between, and ends with the cleanup lists. m_queue is only a staging list:
 * cleared before the features run and emptied by the swap after them. One CommandBuffer serves the
 * lists the renderer records itself, so it is cleared and renamed before each reuse.
 */
#include "engine/pipeline/CameraRenderer.h"

#include <algorithm>

namespace engine {

namespace {

// The renderer's own steps sit between the injection points around them.
struct BuiltInStep {
    int order;
    const char* tag;
};
constexpr BuiltInStep kOpaques{275, "DrawOpaqueObjects"};
constexpr BuiltInStep kSkybox{375, "DrawSkybox"};
constexpr BuiltInStep kTransparents{475, "DrawTransparentObjects"};

} // namespace

CameraRenderer::CameraRenderer()
    : sceneShaderTags{NameId::Of("SRPDefaultUnlit"), NameId::Of("UniversalForward"),
                      NameId::Of("Universal2D")} {}

RendererFeature* CameraRenderer::AddFeature(std::unique_ptr<RendererFeature> feature) {
    feature->Create();
    // Features sit behind unique_ptr, so the returned pointer stays valid as the vector grows.
    m_features.push_back(std::move(feature));
    return m_features.back().get();
}

void CameraRenderer::RecreateFeatures() {
    for (auto& f : m_features)
        f->Create();
}

// The queue holds plain pointers, not ownership: a pass must outlive the RecordCamera call that
// uses it. Null is ignored.
void CameraRenderer::EnqueuePass(RenderPass* pass) {
    if (pass)
        m_queue.push_back(pass);
}

CameraFrame CameraRenderer::RecordCamera(const CameraData& camera) {
    CameraFrame frame;
    frame.camera = camera;
    RenderingData renderingData{camera, this};
    RenderContext context(frame);

    m_queue.clear();
    for (auto& feature : m_features)
        if (feature->isActive)
            feature->AddRenderPasses(*this, renderingData);
    std::vector<RenderPass*> passes;
    passes.swap(m_queue);
    // Stable, so passes at the same event run in the order their features were added and enqueued
    // them.
    std::stable_sort(passes.begin(), passes.end(), [](const RenderPass* a, const RenderPass* b) {
        return static_cast<int>(a->renderPassEvent) < static_cast<int>(b->renderPassEvent);
    });

    CommandBuffer cmd("Camera Setup");
    cmd.SetRenderTarget(RenderTargetIdentifier::Camera());
    cmd.ClearRenderTarget(camera.clearFlags, camera.backgroundColor);
    context.ExecuteCommandBuffer(cmd);

    std::vector<BuiltInStep> steps;
    if (drawSceneObjects)
        steps = {kOpaques, kSkybox, kTransparents};
    size_t nextStep = 0;
    auto runBuiltInStepsBefore = [&](int order) {
        // Strictly less: a pass at 275 runs before the opaque draw, one at 300 after it. nextStep
        // is kept between calls, so a step is handled at most once.
        for (; nextStep < steps.size() && steps[nextStep].order < order; ++nextStep) {
            const BuiltInStep& step = steps[nextStep];
            if (step.order == kSkybox.order)
                continue; // no skybox in this pipeline; the point stays for ordering
            cmd.Clear();
            cmd.name = step.tag;
            const bool opaque = step.order == kOpaques.order;
            DrawingSettings drawing{sceneShaderTags, opaque ? SortingCriteria::CommonOpaque
                                                            : SortingCriteria::CommonTransparent};
            FilteringSettings filtering;
            filtering.renderQueueRange =
                opaque ? RenderQueueRange::opaque() : RenderQueueRange::transparent();
            filtering.layerMask = camera.cullingMask;
            cmd.SetRenderTarget(RenderTargetIdentifier::Camera());
            cmd.DrawRenderers(drawing, filtering);
            context.SetOrigin("Renderer");
            context.ExecuteCommandBuffer(cmd);
        }
    };

    for (RenderPass* pass : passes) {
        runBuiltInStepsBefore(static_cast<int>(pass->renderPassEvent));
        context.SetOrigin(pass->Name());

        // A pass object can be enqueued again for later cameras and frames, so what an earlier
        // Configure set is reset before this one runs.
        pass->colorAttachment = RenderTargetIdentifier::Camera();
        pass->depthAttachment = {};
        pass->clearFlags = ClearNone;
        pass->clearColor = {0, 0, 0, 0};
        pass->overrideCameraTarget = false;
        cmd.Clear();
        cmd.name = "Configure";
        pass->Configure(cmd, camera.cameraTargetDescriptor);
        cmd.SetRenderTarget(pass->colorAttachment, pass->depthAttachment);
        if (pass->clearFlags != ClearNone)
            cmd.ClearRenderTarget(pass->clearFlags, pass->clearColor);
        context.ExecuteCommandBuffer(cmd);

        pass->Execute(context, renderingData);
    }
    // Above every built-in order, so steps that no pass was late enough to trigger still run.
    runBuiltInStepsBefore(1 << 30);

    context.SetOrigin("Renderer");
    cmd.Clear();
    cmd.name = "Frame Cleanup";
    for (RenderPass* pass : passes)
        pass->FrameCleanup(cmd);
    if (!cmd.Commands().empty())
        context.ExecuteCommandBuffer(cmd);
    cmd.Clear();
    cmd.name = "End Of Frame";
    // Asked after the cleanup list has gone to the context, so targets released there are not
    // released again.
    for (int id : LiveTemporaries(frame))
        cmd.ReleaseTemporaryRT(id);
    if (!cmd.Commands().empty())
        context.ExecuteCommandBuffer(cmd);
    return frame;
}

} // namespace engine
