/*
 * Ties the shared mask pass to the combat component, whose layers can be read only once
 * CombatVolume is set.
 */
#include "render/masks/CombatToneMappingPass.h"

#include "engine/pipeline/VolumeManager.h"

CombatToneMappingPass::CombatToneMappingPass(engine::RenderPassEvent evt)
    : LayerMaskPass(evt, k_RenderTag, k_ShaderTag, k_MaskTexture) {
    CombatVolume = engine::VolumeManager::Instance().Stack().GetComponent<CombatToneMappingVolume>();
    ReadMaskLayers();
}
