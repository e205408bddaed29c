// CameraRenderer: holds the features and records one camera's frame. Recording builds a
// CameraFrame of plain command lists; an executor (GlFrameExecutor) runs them.
//
// Frame order: setup (bind and clear the camera target), then passes and the
// renderer's own steps (opaque objects, skybox, transparent objects) by injection
// point, then every pass's FrameCleanup, then the release of temporary targets still
// allocated: targets meant to live to the end of the camera's frame end there.
#pragma once

#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPass.h"
#include "engine/pipeline/RendererFeature.h"

#include <memory>
#include <vector>

namespace engine {

class CameraRenderer {
public:
    // Adds the feature and creates it (it builds its passes now).
    RendererFeature* AddFeature(std::unique_ptr<RendererFeature> feature);
    template <class T> T* AddFeature() { return static_cast<T*>(AddFeature(std::make_unique<T>())); }
    // Re-creates every feature, as after a settings change: passes are built anew.
    void RecreateFeatures();
    const std::vector<std::unique_ptr<RendererFeature>>& Features() const { return m_features; }

    // During AddRenderPasses: queue a pass for the current camera.
    void EnqueuePass(RenderPass* pass);
    RenderTargetIdentifier cameraColorTarget() const { return RenderTargetIdentifier::Camera(); }

    CameraFrame RecordCamera(const CameraData& camera);

    // Shader-pass tags the renderer's own object draws use.
    std::vector<int> sceneShaderTags;
    // Whether the renderer draws the scene's renderers itself (off for pure post chains).
    bool drawSceneObjects = true;

    CameraRenderer();

private:
    std::vector<std::unique_ptr<RendererFeature>> m_features;
    std::vector<RenderPass*> m_queue;
};

} // namespace engine
