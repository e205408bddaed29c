// FinalPostRenderFeature: the late full-screen passes. The world map camera gets the
// scan, stage-transfer and retro passes; the battle and scene cameras the battle flash
// and the ink look. Each pass tests its own component.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/finalpost/FinalPostPasses.h"
#include "render/framework/ChineseInkProperties.h"
#include "render/framework/PostEffectProperties.h"

#include <memory>

class FinalPostRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    PostEffectProperties _scanEffectProperties;
    PostEffectProperties _TransferStageProperties;
    PostEffectProperties _RetroFilterProperties;
    PostEffectProperties _BattleFlashProperties;
    ChineseInkProperties _ChineseInkProperties;

    std::unique_ptr<ScanEffectPass> _scanEffectPass;
    std::unique_ptr<TransferStagePass> _transferStagePass;
    std::unique_ptr<RetroFilterPass> _retroFilterPass;
    std::unique_ptr<BattleFlashPass> _battleFlashPass;
    std::unique_ptr<ChineseInkPass> _chineseInkPass;
};
