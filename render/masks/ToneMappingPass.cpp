/*
 * Ties the shared layer-mask pass to the blended ToneMappingVolume.
 */
#include "render/masks/ToneMappingPass.h"

#include "engine/pipeline/VolumeManager.h"

ToneMappingPass::ToneMappingPass(engine::RenderPassEvent evt)
    : LayerMaskPass(evt, k_RenderTag, k_ShaderTag, k_MaskTexture) {
    volume = engine::VolumeManager::Instance().Stack().GetComponent<ToneMappingVolume>();
    // Comes after volume is set, because MaskLayers() returns null until then.
    ReadMaskLayers();
}
