// GlFrameExecutor: runs a camera's recorded command lists on the graphics device.
// Temporary targets come from a pool by descriptor; a camera draws into the target
// set for its name, or into its own colour target that is copied to the back buffer
// when its frame ends (an engine camera with a target texture draws into that).
// The overlay cameras of an engine camera's stack are then drawn by the device into
// the same target (the device's camera drawing, so its draw hooks such as the UI run).
// Profiling scopes are timed on the CPU.
//
//   engine::GlFrameExecutor gl;
//   gl.SetCameraTarget("CombatCamera", rt);     // optional
//   pipeline.executor = &gl;
#pragma once

#include "engine/gfx/RenderTexture.h"
#include "engine/pipeline/DrawSelection.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/TemporaryTargetPool.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Material;

// Where DrawRenderers finds the scene's renderers and how it draws one of them.
class RendererSource {
public:
    virtual ~RendererSource() = default;
    // The renderers the camera sees; DrawCandidate::renderer is the source's own handle.
    virtual void Collect(const CameraData& camera, std::vector<DrawCandidate>& out) = 0;
    virtual void Draw(const CameraData& camera, const DrawCandidate& candidate, Material& material,
                      int pass) = 0;
};

struct ProfileSample {
    std::string camera;
    std::string name;
    int depth = 0;
    double milliseconds = 0;
};

class GlFrameExecutor : public FrameExecutor {
public:
    GlFrameExecutor();
    ~GlFrameExecutor() override;

    void SetCameraTarget(const std::string& cameraName, std::shared_ptr<RenderTexture> target);
    // The colour target the camera of this name drew into last.
    std::shared_ptr<RenderTexture> CameraTarget(const std::string& cameraName) const;

    void ExecuteCamera(const CameraFrame& frame) override;
    void EndFrame() override;

    const TemporaryTargetPool& Pool() const { return m_pool; }
    // Scopes of the last frame, in the order they ended.
    const std::vector<ProfileSample>& Samples() const { return m_samples; }

    RendererSource* renderers = nullptr;
    // Copy cameras without a target of their own to the back buffer.
    bool presentToBackbuffer = true;

private:
    struct Run;
    void DrawOverlays(const CameraFrame& frame, const std::shared_ptr<RenderTexture>& target);
    std::map<std::string, std::shared_ptr<RenderTexture>> m_fixedTargets;
    std::map<std::string, std::shared_ptr<RenderTexture>> m_ownTargets;
    TemporaryTargetPool m_pool;
    std::vector<ProfileSample> m_samples;
    bool m_frameStarted = false;
};

RenderTextureDescriptor ToRenderTextureDescriptor(const TargetDescriptor& descriptor, TargetFilter filter);

} // namespace engine
