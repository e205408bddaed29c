/*
 * Drives a frame: volumes are blended first, then each camera is recorded and, with an executor
 * set, executed before the next one is recorded. Scene cameras are first turned into plain camera
 * records, so both entry points share one path.
 */
#include "engine/pipeline/RenderPipeline.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/pipeline/VolumeManager.h"

namespace engine {

void RenderPipeline::RenderFrame(const std::vector<CameraData>& cameras) {
    // One blended stack per frame, seen from the first camera.
    VolumeManager::Instance().Update(cameras.empty() ? Vector3{} : cameras.front().position, volumeLayerMask);

    FrameRecord frame;
    frame.frameIndex = m_frameIndex++;
    for (const CameraData& camera : cameras) {
        frame.cameras.push_back(renderer.RecordCamera(camera));
        // The reference passed here points into a growing vector; the next push_back may move the
        // record, so an executor must not keep it.
        if (executor)
            executor->ExecuteCamera(frame.cameras.back());
    }
    if (executor)
        executor->EndFrame();
    // Stored only after execution, so LastFrame still returns the previous frame while the
    // executor runs.
    m_last = std::move(frame);
    if (dumpFrames)
        Log::Info(FrameDumpText(m_last));
}

void RenderPipeline::RenderSceneCameras() {
    std::vector<CameraData> cameras;
    // Other render types get no record of their own here. The order of the list is kept, and its
    // first base camera gives the position for volume blending.
    for (const Camera* camera : Camera::AllCameras())
        if (camera->renderType == CameraRenderType::Base)
            cameras.push_back(CameraData::FromCamera(*camera));
    RenderFrame(cameras);
}

CameraData CameraData::FromCamera(const Camera& camera) {
    const Rect pixels = camera.PixelRect();
    // The casts drop fractions, so a width of 1333.9 becomes 1333. HDR and depth bits keep Make's
    // defaults, off and 24.
    CameraData d = Make(camera.gameObject() ? camera.gameObject()->Name() : std::string(),
                        static_cast<int>(pixels.width), static_cast<int>(pixels.height));
    d.camera = &camera;
    d.orthographic = camera.orthographic;
    d.orthographicSize = camera.orthographicSize;
    d.cullingMask = camera.cullingMask;
    d.backgroundColor = camera.backgroundColor;
    switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
        d.clearFlags = ClearAll;
        break;
    case CameraClearFlags::Depth:
        d.clearFlags = ClearDepth | ClearStencil;
        break;
    case CameraClearFlags::Nothing:
        d.clearFlags = ClearNone;
        break;
    }
    if (camera.transform())
        d.position = camera.transform()->Position();
    return d;
}

} // namespace engine
