#include "render/masks/ToneMappingRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectPass.h"

void ToneMappingRenderFeature::Create() {
    engine::VolumeComponentRegistry::Register<ToneMappingVolume>("ToneMappingVolume");
    volume = engine::VolumeManager::Instance().Stack().GetComponent<ToneMappingVolume>();
    _toneMappingMaskHandle.Init("toneMapppingMask");
    _toneMappingPass = std::make_unique<ToneMappingPass>(_evt);
}

void ToneMappingRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                               engine::RenderingData& renderingData) {
    if (renderingData.cameraData.name != EffectCameras::kCombatCamera)
        return;
    if (!volume || !volume->Enable->Value())
        return;
    _toneMappingPass->SetUp(renderingData.cameraData.cameraTargetDescriptor, _toneMappingMaskHandle);
    renderer.EnqueuePass(_toneMappingPass.get());
}
