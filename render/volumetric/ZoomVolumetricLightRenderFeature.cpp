/*
 * Decides per camera whether the zoom light is drawn: Create prepares the pass, and
 * AddRenderPasses checks material, camera name and component before describing the mask target and
 * queuing the pass.
 */
#include "render/volumetric/ZoomVolumetricLightRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"

void ZoomVolumetricLightRenderFeature::Create() {
    // Registered first, since the pass constructor and the lookup below both ask the stack for
    // this component.
    engine::VolumeComponentRegistry::Register<ZoomVolumetricLightVolume>("ZoomVolumetricLightVolume");
    // The pass keeps the materials given here, so one assigned to the feature later reaches it
    // only through another Create.
    _zoomVolumetricLightPass = std::make_unique<ZoomVolumetricLightPass>(evt, mat, maskMat);
    _zoomVolumetricMaskHandle.Init("ZoomVolumetricLightMask");
    _zoomVolumetricLightVolume =
        engine::VolumeManager::Instance().Stack().GetComponent<ZoomVolumetricLightVolume>();
}

void ZoomVolumetricLightRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                                       engine::RenderingData& renderingData) {
    if (!mat || !engine::CameraNameMatches(CameraName, renderingData.cameraData.name))
        return;
    if (!_zoomVolumetricLightVolume || !_zoomVolumetricLightVolume->Enable->Value())
        return;
    engine::TargetDescriptor d = renderingData.cameraData.cameraTargetDescriptor;
    d.colorFormat = engine::TargetFormat::RGBA8;
    _zoomVolumetricLightPass->SetUp(d, _zoomVolumetricMaskHandle);
    renderer.EnqueuePass(_zoomVolumetricLightPass.get());
}
