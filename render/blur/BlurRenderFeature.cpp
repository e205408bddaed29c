/*
 * Connects the DualBlur volume to its pass: Create builds the pass, and AddRenderPasses hands it
 * the current colour target when camera and volume allow.
 */
#include "render/blur/BlurRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectPass.h"

void BlurRenderFeature::Create() {
    _dualBlur = engine::VolumeManager::Instance().Stack().GetComponent<DualBlur>();
    // The combine material goes before the copy material, unlike the field order; all share one
    // type, so the compiler would accept a swap.
    _dualBlurPass = std::make_unique<DualBlurPass>(_RenderPassEvent, Mat, CombineMat, CopyRTMat);
}

void BlurRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                        engine::RenderingData& renderingData) {
    if (renderingData.cameraData.name != EffectCameras::kCombatCamera)
        return;
    if (!_dualBlur || !_dualBlur->Enable->Value())
        return;
    _dualBlurPass->SetUp(renderer.cameraColorTarget());
    renderer.EnqueuePass(_dualBlurPass.get());
}
