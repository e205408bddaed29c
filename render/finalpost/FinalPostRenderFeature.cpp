/*
 * Builds the five passes from the settings in Create, then picks by exact camera name which of
 * them to enqueue. Create has to run first, because AddRenderPasses dereferences the passes it
 * makes. A camera with any other name gets none of them.
 */
#include "render/finalpost/FinalPostRenderFeature.h"

#include "render/framework/EffectFamily.h"

void FinalPostRenderFeature::Create() {
    // Event and material are read from the properties only here, so assigning new ones later takes
    // effect at the next Create, which also destroys the previous passes.
    _scanEffectPass =
        std::make_unique<ScanEffectPass>(_scanEffectProperties._mat, _scanEffectProperties._renderPassEvent);
    _transferStagePass = std::make_unique<TransferStagePass>(_TransferStageProperties._renderPassEvent,
                                                             _TransferStageProperties._mat);
    _retroFilterPass = std::make_unique<RetroFilterPass>(_RetroFilterProperties._renderPassEvent,
                                                         _RetroFilterProperties._mat);
    _battleFlashPass = std::make_unique<BattleFlashPass>(_BattleFlashProperties._renderPassEvent,
                                                         _BattleFlashProperties._mat);
    const ChineseInkProperties& ink = _ChineseInkProperties;
    _chineseInkPass = std::make_unique<ChineseInkPass>(ink._renderPassEvent, ink._snnMat,
                                                       ink._edgeDetectingMat, ink._fastSurfaceBlurMat);
}

void FinalPostRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& data) {
    const std::string& name = data.cameraData.name;
    if (name == EffectCameras::kMapCamera) {
        _scanEffectPass->SetUp(engine::RenderTargetIdentifier::Camera());
        // The renderer gets a raw pointer while the feature keeps ownership, so the pass must stay
        // alive until the renderer has finished with it.
        renderer.EnqueuePass(_scanEffectPass.get());
        renderer.EnqueuePass(_transferStagePass.get());
        renderer.EnqueuePass(_retroFilterPass.get());
    }
    if (name == EffectCameras::kCombatCamera || name == EffectCameras::kSceneCamera) {
        renderer.EnqueuePass(_battleFlashPass.get());
        renderer.EnqueuePass(_chineseInkPass.get());
    }
}
