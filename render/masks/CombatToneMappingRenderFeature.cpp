/*
 * Finds the component and builds the pass in Create, then leaves the per-camera decision to the
 * rule shared by the combat masks.
 */
#include "render/masks/CombatToneMappingRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"

void CombatToneMappingRenderFeature::Create() {
    // Registration comes before both lookups, the one below and the one in the pass's constructor.
    engine::VolumeComponentRegistry::Register<CombatToneMappingVolume>("CombatToneMappingVolume");
    Combatvolume = engine::VolumeManager::Instance().Stack().GetComponent<CombatToneMappingVolume>();
    _combatToneMappingMaskHandle.Init("combatToneMapppingMask");
    _combatToneMappingPass = std::make_unique<CombatToneMappingPass>(_evt);
}

void CombatToneMappingRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                                     engine::RenderingData& renderingData) {
    // A null Combatvolume may be handed over, since the helper treats it as off.
    EnqueueCombatLayerMask(renderer, renderingData, Combatvolume, *_combatToneMappingPass,
                           _combatToneMappingMaskHandle);
}
