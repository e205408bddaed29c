// RenderPipeline: one frame over a list of cameras. It blends the volume stack once,
// records each camera with the renderer, hands each camera's record to the executor
// (none: record only) and keeps the last frame for the frame dump.
//
//   engine::RenderPipeline pipeline;
//   pipeline.renderer.AddFeature<TempRenderFeature>();
//   pipeline.RenderFrame({engine::CameraData::Make("CombatCamera", 1334, 750)});
//   std::cout << engine::FrameDumpText(pipeline.LastFrame());
#pragma once

#include "engine/pipeline/CameraRenderer.h"

#include <vector>

namespace engine {

class FrameExecutor {
public:
    virtual ~FrameExecutor() = default;
    virtual void ExecuteCamera(const CameraFrame& frame) = 0;
    // After every camera of the frame ran.
    virtual void EndFrame() {}
};

class RenderPipeline {
public:
    void RenderFrame(const std::vector<CameraData>& cameras);
    // One frame over the enabled base cameras of the scene, in depth order.
    void RenderSceneCameras();
    const FrameRecord& LastFrame() const { return m_last; }

    CameraRenderer renderer;
    FrameExecutor* executor = nullptr;
    // Prints every frame's dump to the log at information level.
    bool dumpFrames = false;
    // Layers whose volumes take part in blending.
    uint32_t volumeLayerMask = 0xFFFFFFFFu;

private:
    FrameRecord m_last;
    int m_frameIndex = 0;
};

} // namespace engine
