/*
 * Looks up the blended TempVolume and builds the pass in Create, then reads Enable at each
 * AddRenderPasses, so switching it needs no new Create.
 */
#include "render/framework/TempRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"

void TempRenderFeature::Create() {
    engine::VolumeComponentRegistry::Register<TempVolume>("TempVolume");
    _tempVolume = engine::VolumeManager::Instance().Stack().GetComponent<TempVolume>();
    // evt is copied into the pass here, so a later change needs another Create.
    _tempRenderPass = std::make_unique<TempRenderPass>(evt);
}

void TempRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData&) {
    if (!_tempVolume || !_tempVolume->Enable->Value())
        return;
    renderer.EnqueuePass(_tempRenderPass.get());
}
