/*
 * Creates the light-effect pass from the feature's settings and queues it for the map camera.
 */
#include "render/lights/LightEffectRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "render/framework/EffectPass.h"

void LightEffectRenderFeature::Create() {
    _lightEffectPass = std::make_unique<LightEffectPass>(evt, lightMat);
}

void LightEffectRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                               engine::RenderingData& renderingData) {
    if (renderingData.cameraData.name != EffectCameras::kMapCamera)
        return;
    // Create must have run first; the renderer gets a plain pointer while the feature keeps
    // ownership.
    _lightEffectPass->SetUp(renderer.cameraColorTarget());
    renderer.EnqueuePass(_lightEffectPass.get());
}
