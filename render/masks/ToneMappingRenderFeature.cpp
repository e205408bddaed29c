/*
 * Builds the mask pass once, then hands it with its component and target handle to the shared
 * enqueue helper whenever passes are gathered.
 */
#include "render/masks/ToneMappingRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"

void ToneMappingRenderFeature::Create() {
    // Registered before the stack is asked for the component on the next line.
    engine::VolumeComponentRegistry::Register<ToneMappingVolume>("ToneMappingVolume");
    volume = engine::VolumeManager::Instance().Stack().GetComponent<ToneMappingVolume>();
    _toneMappingMaskHandle.Init("toneMapppingMask");
    _toneMappingPass = std::make_unique<ToneMappingPass>(_evt);
}

void ToneMappingRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                               engine::RenderingData& renderingData) {
    EnqueueCombatLayerMask(renderer, renderingData, volume, *_toneMappingPass, _toneMappingMaskHandle);
}
