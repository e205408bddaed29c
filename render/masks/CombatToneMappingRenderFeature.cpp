#include "render/masks/CombatToneMappingRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectPass.h"

void CombatToneMappingRenderFeature::Create() {
    engine::VolumeComponentRegistry::Register<CombatToneMappingVolume>("CombatToneMappingVolume");
    Combatvolume = engine::VolumeManager::Instance().Stack().GetComponent<CombatToneMappingVolume>();
    _combatToneMappingMaskHandle.Init("combatToneMapppingMask");
    _combatToneMappingPass = std::make_unique<CombatToneMappingPass>(_evt);
}

void CombatToneMappingRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                                     engine::RenderingData& renderingData) {
    if (renderingData.cameraData.name != EffectCameras::kCombatCamera)
        return;
    if (!Combatvolume || !Combatvolume->Enable->Value())
        return;
    _combatToneMappingPass->SetUp(renderingData.cameraData.cameraTargetDescriptor,
                                  _combatToneMappingMaskHandle);
    renderer.EnqueuePass(_combatToneMappingPass.get());
}
