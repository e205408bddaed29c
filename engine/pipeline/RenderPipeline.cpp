#include "engine/pipeline/RenderPipeline.h"

#include "engine/core/Log.h"
#include "engine/pipeline/VolumeManager.h"

namespace engine {

void RenderPipeline::RenderFrame(const std::vector<CameraData>& cameras) {
    // One blended stack per frame, seen from the first camera.
    VolumeManager::Instance().Update(cameras.empty() ? Vector3{} : cameras.front().position, volumeLayerMask);

    FrameRecord frame;
    frame.frameIndex = m_frameIndex++;
    for (const CameraData& camera : cameras) {
        frame.cameras.push_back(renderer.RecordCamera(camera));
        if (executor)
            executor->ExecuteCamera(frame.cameras.back());
    }
    if (executor)
        executor->EndFrame();
    m_last = std::move(frame);
    if (dumpFrames)
        Log::Info(FrameDumpText(m_last));
}

} // namespace engine
