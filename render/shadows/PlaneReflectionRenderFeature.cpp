/*
 * Hooks the plane reflection into rendering: one pass is built up front, then queued for a camera
 * whose name matches while the blended component is enabled. Create has to run first, because
 * AddRenderPasses uses the component pointer and pass it stores.
 */
#include "render/shadows/PlaneReflectionRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"

void PlaneReflectionRenderFeature::Create() {
    engine::VolumeComponentRegistry::Register<PlaneReflectionVolume>("PlaneReflectionVolume");
    _handle.Init("PlaneReflectionHandle");
    // A null Mask gives layer mask 0, so the pass is still built.
    _planeReflection = std::make_unique<PlaneReflectionPass>(_evt, Mask ? Mask->Value() : 0u);
    _planeReflectionVolume = engine::VolumeManager::Instance().Stack().GetComponent<PlaneReflectionVolume>();
}

void PlaneReflectionRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                                   engine::RenderingData& renderingData) {
    if (!_planeReflectionVolume || !_planeReflectionVolume->Enable->Value())
        return;
    if (renderingData.cameraData.name != EffectCameras::kCombatCamera)
        return;
    engine::TargetDescriptor d = renderingData.cameraData.cameraTargetDescriptor;
    d.colorFormat = engine::TargetFormat::RGBA8;
    _planeReflection->SetUp(d, _handle);
    renderer.EnqueuePass(_planeReflection.get());
}
