/*
 * Blurs the camera image through a chain of shrinking and growing temporary targets, then combines
 * the result with a sharp copy. SetUp must supply the target before the pass runs, because Render
 * both reads m_source and writes the result back to it. Execute checks the materials and volume,
 * so SetParam and Render can use them without further tests.
 */
#include "render/blur/DualBlurPass.h"

#include "engine/gfx/Material.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectPass.h"

#include <algorithm>

const int DualBlurPass::TempTargetId = engine::NameId::Of("_TempTargetId");
const int DualBlurPass::_OffsetId = engine::NameId::Of("_Offset");

DualBlurPass::DualBlurPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat,
                           std::shared_ptr<engine::Material> combineMat,
                           std::shared_ptr<engine::Material> copyRTMat)
    : _dualBlurMat(std::move(mat)), _combineBlurMat(std::move(combineMat)), _copyRTMat(std::move(copyRTMat)) {
    renderPassEvent = evt;
    // Sizes both id lists and bounds the loops in Render, so the count and the lists have to
    // change together.
    sampleCount = 2;
    downSampleRTs = EffectPass::NumberedIds("_DownSampleRTId", sampleCount);
    upSampleRTs = EffectPass::NumberedIds("_UpSampleRTId", sampleCount);
    _dualBlur = engine::VolumeManager::Instance().Stack().GetComponent<DualBlur>();
}

void DualBlurPass::Execute(engine::RenderContext& context, engine::RenderingData& renderingData) {
    if (!_dualBlurMat || !_combineBlurMat || !_dualBlur || !_dualBlur->IsActive())
        return;
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) { Render(cmd, renderingData); });
}

void DualBlurPass::SetParam() {
    // The material setter takes a name, so the stored id is turned back into one.
    _dualBlurMat->SetFloat(engine::NameId::NameOf(_OffsetId), _dualBlur->BlurRadius->Value());
    _combineBlurMat->SetFloat("_Thresold0", _dualBlur->_Thresold0->Value());
    _combineBlurMat->SetFloat("_Smoothness", _dualBlur->_Smoothness->Value());
    const engine::Vector2 view = _dualBlur->_ViewPoint->Value();
    _combineBlurMat->SetVector("_ViewPoint", {view.x, view.y, 0, 0});
    _combineBlurMat->SetFloat("_ViewDistance", _dualBlur->_ViewDistance->Value());
    _combineBlurMat->SetFloat("_ViewHeightOffset", _dualBlur->_HeightOffset->Value());
    _combineBlurMat->SetInt("_Rounded", _dualBlur->_Rounded->Value() ? 1 : 0);
}

void DualBlurPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData) {
    using engine::RenderTargetIdentifier;
    static const int originTempRT = engine::NameId::Of("originTempRT");
    static const int combineBlurRTId = engine::NameId::Of("combineBlurRTId");
    const int W = renderingData.cameraData.pixelWidth;
    const int H = renderingData.cameraData.pixelHeight;
    const auto bilinear = engine::TargetFilter::Bilinear;

    SetParam();
    cmd->GetTemporaryRT(originTempRT, W, H, 0, bilinear);
    // The sharp image has to be saved now: the final blit overwrites m_source and needs this copy
    // as its input.
    cmd->Blit(m_source, RenderTargetIdentifier::Temporary(originTempRT), _copyRTMat.get(), -1);
    cmd->GetTemporaryRT(combineBlurRTId, W, H, 0, bilinear);

    // For 1920 x 1080 this gives 480 x 270. A width of 3 would shift to 0, which the lower bound
    // turns into 1.
    int w = std::max(W >> 2, 1);
    int h = std::max(H >> 2, 1);
    cmd->GetTemporaryRT(TempTargetId, w, h, 0, bilinear);
    cmd->Blit(m_source, RenderTargetIdentifier::Temporary(TempTargetId));
    int current = TempTargetId;
    for (int i = 0; i < sampleCount; ++i) {
        cmd->GetTemporaryRT(downSampleRTs[i], w, h, 0, bilinear);
        cmd->GetTemporaryRT(upSampleRTs[i], w, h, 0, bilinear);
        cmd->Blit(RenderTargetIdentifier::Temporary(current),
                  RenderTargetIdentifier::Temporary(downSampleRTs[i]), _dualBlurMat.get(), 0);
        current = downSampleRTs[i];
        // Halved only after this level's targets exist, so level 0 keeps the quarter size and
        // level 1 gets 240 x 135 in the example above.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    // Starts one below the last level because current already holds the smallest image. With two
    // levels it runs once, from downSampleRTs[1] at 240 x 135 into upSampleRTs[0] at 480 x 270.
    for (int i = sampleCount - 2; i >= 0; --i) {
        cmd->Blit(RenderTargetIdentifier::Temporary(current),
                  RenderTargetIdentifier::Temporary(upSampleRTs[i]), _dualBlurMat.get(), 1);
        current = upSampleRTs[i];
    }
    // upSampleRTs[0] is written only by the loop above, so sampleCount must be at least 2 for it
    // to hold an image.
    cmd->Blit(RenderTargetIdentifier::Temporary(upSampleRTs[0]),
              RenderTargetIdentifier::Temporary(combineBlurRTId), _dualBlurMat.get(), 0);
    // Has to be set before the combine blit, whose source slot is already taken by the sharp copy.
    cmd->SetGlobalTexture("_BlurTex", RenderTargetIdentifier::Temporary(combineBlurRTId));
    cmd->Blit(RenderTargetIdentifier::Temporary(originTempRT), m_source, _combineBlurMat.get(), -1);

    // Releases come after the last blit that reads these targets.
    for (int i = 0; i < sampleCount; ++i) {
        cmd->ReleaseTemporaryRT(downSampleRTs[i]);
        cmd->ReleaseTemporaryRT(upSampleRTs[i]);
    }
    cmd->ReleaseTemporaryRT(TempTargetId);
    cmd->ReleaseTemporaryRT(combineBlurRTId);
    cmd->ReleaseTemporaryRT(originTempRT);
}
