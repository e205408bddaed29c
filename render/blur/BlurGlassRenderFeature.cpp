#include "render/blur/BlurGlassRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectPass.h"

void BlurGlassRenderFeature::Create() {
    _blurGlassRenderPass = std::make_unique<BlurGlassRenderPass>(evt, mat);
    _blurGlassVolume = engine::VolumeManager::Instance().Stack().GetComponent<BlurGlassVolume>();
}

void BlurGlassRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                             engine::RenderingData& renderingData) {
    if (!_blurGlassVolume || !_blurGlassVolume->Enable->Value())
        return;
    if (renderingData.cameraData.name != EffectCameras::kCombatCamera)
        return;
    renderer.EnqueuePass(_blurGlassRenderPass.get());
}
