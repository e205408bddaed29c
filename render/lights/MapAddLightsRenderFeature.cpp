/*
 * Looks up both volume components and builds the pass once in Create, then decides camera by
 * camera whether that pass is enqueued. Create has to run first, because AddRenderPasses tests the
 * components for null but uses the pass directly.
 */
#include "render/lights/MapAddLightsRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"

void MapAddLightsRenderFeature::Create() {
    auto& stack = engine::VolumeManager::Instance().Stack();
    _mapAddLightsVolume = stack.GetComponent<MapAddLightsVolume>();
    _lightEffectVolume = stack.GetComponent<LightEffectVolume>();
    _mapAddLightsPass = std::make_unique<MapAddLightsPass>(evt, mat, lightMat, maskMat,
                                                           engine::RenderQueueRange::transparent());
    _MapAddLightsMaskHandle.Init("_MapAddLightsMask");
}

void MapAddLightsRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                                engine::RenderingData& renderingData) {
    if (!engine::CameraNameMatches(cameraName, renderingData.cameraData.name))
        return;
    if (!_mapAddLightsVolume || !_mapAddLightsVolume->Enable->Value())
        return;
    // A component absent from the stack counts as switched off, here as in the test before.
    if (!_lightEffectVolume || !_lightEffectVolume->IsActive())
        return;
    // The same pass object serves each matching camera, so its description is replaced on every
    // enqueue.
    _mapAddLightsPass->descriptor = renderingData.cameraData.cameraTargetDescriptor;
    _mapAddLightsPass->attachmentHandle = _MapAddLightsMaskHandle;
    renderer.EnqueuePass(_mapAddLightsPass.get());
}
