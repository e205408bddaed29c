/*
 * Builds the light-shaft pass from the settings at creation, then gives it the camera's colour
 * target each time it is queued.
 */
#include "render/volumetric/VolumetricLightTutorial.h"

#include "engine/pipeline/CameraRenderer.h"

void VolumetricLightTutorial::Create() {
    volumeLightPass = std::make_unique<VolumetricLightTutorialPass>(setting);
}

void VolumetricLightTutorial::AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData&) {
    volumeLightPass->cameraTarget = renderer.cameraColorTarget();
    renderer.EnqueuePass(volumeLightPass.get());
}
