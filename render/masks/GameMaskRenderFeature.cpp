/*
 * Builds the two mask passes once in Create, then decides on each call of AddRenderPasses whether
 * they join the frame. Create has to run first, because both passes are used without a null test.
 */
#include "render/masks/GameMaskRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"

void GameMaskRenderFeature::Create() {
    _maskHandle.Init("_MaskRT");
    _fullScreenMaskPass = std::make_unique<FullScreenMaskPass>(engine::RenderQueueRange::all(), evt, maskMat);
    _renderMaskPass = std::make_unique<RenderMaskPass>(scanMaskEvt);
    _gameMaskVolume = engine::VolumeManager::Instance().Stack().GetComponent<GameMaskVolume>();
}

void GameMaskRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                            engine::RenderingData& renderingData) {
    // A stack built before the component type was registered gets it now.
    if (!_gameMaskVolume)
        _gameMaskVolume = engine::VolumeManager::Instance().Stack().GetComponent<GameMaskVolume>();
    // Enable is read on each call, so the switch needs no rebuild of the passes.
    if (!_gameMaskVolume || !_gameMaskVolume->Enable->Value() ||
        !engine::CameraNameMatches(CameraName, renderingData.cameraData.name))
        return;
    // The descriptor is handed over again each frame, so the mask follows a change of camera size.
    _fullScreenMaskPass->SetUp(renderingData.cameraData.cameraTargetDescriptor, _maskHandle);
    renderer.EnqueuePass(_fullScreenMaskPass.get());
    _renderMaskPass->SetUp(engine::RenderTargetIdentifier::Camera());
    renderer.EnqueuePass(_renderMaskPass.get());
}
