/*
 * Records five full-screen effects over the camera image, each driven by a volume component that
 * its pass looks up once on construction. Execute checks materials, component and the Enable
 * parameter, and only then takes a command list through EffectPass::Record, so a disabled effect
 * costs no list. Render then copies the current parameter values into the material and records the
 * draws. Four passes leave the copying to ScreenCopy::Through with one temporary target; the ink
 * pass issues its own blits over three temporaries.
 */
#include "render/finalpost/FinalPostPasses.h"

#include "engine/gfx/Material.h"
#include "render/framework/EffectFamily.h"
#include "render/framework/ScreenCopy.h"

namespace {

// The result is a borrowed pointer into the manager's stack and may be null, which each Execute
// tests. The passes keep it and read Value() anew on each recording, so they depend on the
// component outliving them.
template <class T> T* StackComponent() {
    return engine::VolumeManager::Instance().Stack().GetComponent<T>();
}

// The size is read from the camera data on each call, so the temporary follows a change of
// resolution. The braces fill ScreenCopyTarget by position, so its field order matters here.
ScreenCopyTarget CameraSized(int nameId, const engine::RenderingData& data, engine::TargetFilter filter,
                             engine::TargetFormat format) {
    return {nameId, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0, filter, format, true};
}

} // namespace

// Takes the material first and the event second, the reverse of the other passes here.
ScanEffectPass::ScanEffectPass(std::shared_ptr<engine::Material> mat, engine::RenderPassEvent evt)
    : scanEffectMat(std::move(mat)) {
    renderPassEvent = evt;
    scanEffectVolume = StackComponent<ScanEffectVolume>();
}

// Dereferences the material and the component unchecked, so it may run only behind the guards in
// Execute.
void ScanEffectPass::SetParam(const engine::RenderingData& data) {
    engine::Material& m = *scanEffectMat;
    const ScanEffectVolume& v = *scanEffectVolume;
    m.SetFloat("_CameraSize", data.cameraData.orthographicSize);
    m.SetTexture("_DisturbTex", v.DisturbTex->Value());
    // SetVector takes four components, so the two of the centre are padded with zeros.
    const engine::Vector2 center = v.Center->Value();
    m.SetVector("_Center", {center.x, center.y, 0, 0});
    m.SetVector("_Disturb_Dir_Speed", v.Disturb_Dir_Speed->Value());
    m.SetFloat("_DisturbIntensity", v.DisturbIntensity->Value());
    m.SetFloat("_ScanLenU", v.ScanLenU->Value());
    m.SetFloat("_ScanLenV", v.ScanLenV->Value());
    m.SetColor("_ScanBrightCol", v.ScanBrightCol->Value());
    m.SetColor("_ScanDarkCol", v.ScanDarkCol->Value());
    m.SetFloat("_ScanLen", v.ScanLen->Value());
    m.SetFloat("_ScanSmoothThresold", v.ScanSmoothThresold->Value());
    m.SetFloat("_WaveRadius", v.WaveRadius->Value());
    m.SetFloat("_WaveStrength", v.WaveStrength->Value());
    m.SetFloat("_WaveSmoothThresold0", v.WaveSmoothThresold0->Value());
    m.SetFloat("_WaveSmoothThresold1", v.WaveSmoothThresold1->Value());
    // Pixel size as floats: a 1920 x 1080 camera gives (1920, 1080, 0, 0).
    m.SetVector("_ScreenSize_Manual", {static_cast<float>(data.cameraData.pixelWidth),
                                       static_cast<float>(data.cameraData.pixelHeight), 0, 0});
}

// The null tests must stay ahead of Enable, as short-circuiting is what protects the dereference.
// This is the one pass here that also checks the camera's name itself, so it draws for the map
// camera alone even if it is enqueued for another.
void ScanEffectPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    if (!scanEffectMat || !scanEffectVolume || !scanEffectVolume->Enable->Value() ||
        data.cameraData.name != EffectCameras::kMapCamera)
        return;
    // Record calls the lambda before it returns, so capturing data by reference is sound.
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) { Render(cmd, data); });
}

void ScanEffectPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& data) {
    // A function-local static, so the name is turned into an id only on the first call.
    static const int tempId = engine::NameId::Of("ScanEffectRT");
    SetParam(data);
    ScreenCopy::Through(*cmd,
                        CameraSized(tempId, data, engine::TargetFilter::Point, engine::TargetFormat::Default),
                        scanEffectMat.get(), m_source);
}

TransferStagePass::TransferStagePass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> m)
    : mat(std::move(m)) {
    renderPassEvent = evt;
    _transferStageVolume = StackComponent<TransferStageVolume>();
}

void TransferStagePass::SetParams() {
    const TransferStageVolume& v = *_transferStageVolume;
    mat->SetFloat("_WaveProgress", v._WaveProgress->Value());
    mat->SetFloat("_WaveRadius", v._WaveRadius->Value());
    mat->SetFloat("_WaveStrength", v._WaveStrength->Value());
    mat->SetFloat("_Amplitude", v._Amplitude->Value());
    mat->SetFloat("_WaveWidth", v._WaveWidth->Value());
    mat->SetFloat("_WaveIntensity", v._WaveIntensity->Value());
}

// Has no camera test, so the effect applies to whichever camera the pass is enqueued for.
void TransferStagePass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    if (!mat || !_transferStageVolume || !_transferStageVolume->Enable->Value())
        return;
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) { Render(cmd, data); });
}

void TransferStagePass::Render(engine::CommandBuffer* cmd, engine::RenderingData& data) {
    static const int tempId = engine::NameId::Of("TransferStageTempRT");
    SetParams();
    // RGB565 stores 16 bits per pixel and no alpha, so the temporary holds colour at reduced
    // precision and any alpha is lost on the way through it.
    ScreenCopy::Through(
        *cmd, CameraSized(tempId, data, engine::TargetFilter::Bilinear, engine::TargetFormat::RGB565),
        mat.get());
}

RetroFilterPass::RetroFilterPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> m)
    : mat(std::move(m)) {
    renderPassEvent = evt;
    _retroFilter = StackComponent<RetroFilterVolume>();
}

void RetroFilterPass::SetParams() {
    mat->SetFloat("_Intensity", _retroFilter->_Intensity->Value());
}

void RetroFilterPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    if (!mat || !_retroFilter || !_retroFilter->Enable->Value())
        return;
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) { Render(cmd, data); });
}

void RetroFilterPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& data) {
    static const int tempId = engine::NameId::Of("RetroFilterTempRT");
    SetParams();
    ScreenCopy::Through(
        *cmd, CameraSized(tempId, data, engine::TargetFilter::Bilinear, engine::TargetFormat::RGB565),
        mat.get());
}

BattleFlashPass::BattleFlashPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> m)
    : mat(std::move(m)) {
    renderPassEvent = evt;
    _battleFlashVolume = StackComponent<BattleFlashVolume>();
}

// The value goes into the material itself, not into the command list, so another user of the same
// material sees it too.
void BattleFlashPass::SetParams() {
    mat->SetFloat("_Intensity", _battleFlashVolume->_Intensity->Value());
}

void BattleFlashPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    if (!mat || !_battleFlashVolume || !_battleFlashVolume->Enable->Value())
        return;
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) { Render(cmd, data); });
}

// Combines the point filter of the scan pass with the RGB565 format of the transfer and retro
// passes.
void BattleFlashPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& data) {
    static const int tempId = engine::NameId::Of("BattleFlashTempRT");
    SetParams();
    ScreenCopy::Through(*cmd,
                        CameraSized(tempId, data, engine::TargetFilter::Point, engine::TargetFormat::RGB565),
                        mat.get());
}

ChineseInkPass::ChineseInkPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> snnMat,
                               std::shared_ptr<engine::Material> edgeDetectingMat,
                               std::shared_ptr<engine::Material> fastSurfaceBlurMat)
    : _snnMat(std::move(snnMat)), _edgeDetectingMat(std::move(edgeDetectingMat)),
      _fastSurfaceBlurMat(std::move(fastSurfaceBlurMat)) {
    renderPassEvent = evt;
    _chineseInk = StackComponent<ChineseInkVolume>();
}

// All three materials are required, because Render uses each of them without a further check.
void ChineseInkPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    if (!_snnMat || !_edgeDetectingMat || !_fastSurfaceBlurMat || !_chineseInk ||
        !_chineseInk->Enable->Value())
        return;
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) { Render(cmd, data); });
}

// Draws the ink and edge images from the untouched camera image, publishes both as global
// textures, then writes the camera target last through the blur material. Moving that last write
// up would feed already processed pixels to the other two draws.
void ChineseInkPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& data) {
    static const int inkId = engine::NameId::Of("ChineseInkTempRT");
    static const int edgeId = engine::NameId::Of("ChineseInkedgeRT");
    static const int blurId = engine::NameId::Of("fastBlurRT");
    static const int inkTexId = engine::NameId::Of("_ChineseInkTex");
    static const int edgeTexId = engine::NameId::Of("_ChineseInkEdgeTex");
    const int w = data.cameraData.pixelWidth, h = data.cameraData.pixelHeight;
    const auto source = engine::RenderTargetIdentifier::Camera();
    const auto ink = engine::RenderTargetIdentifier::Temporary(inkId);
    const auto edge = engine::RenderTargetIdentifier::Temporary(edgeId);
    const auto blur = engine::RenderTargetIdentifier::Temporary(blurId);
    SetParams();
    cmd->GetTemporaryRT(inkId, w, h, 0, engine::TargetFilter::Bilinear, engine::TargetFormat::RGB565);
    cmd->Blit(source, ink, _snnMat.get(), -1);
    // No later blit here takes the ink image as its source; it is reachable only under this global
    // name, as the edge image is under its own. Both are set before the final blit so that its
    // shader can sample them.
    cmd->SetGlobalTexture(inkTexId, ink);
    cmd->GetTemporaryRT(edgeId, w, h, 0, engine::TargetFilter::Bilinear, engine::TargetFormat::RGB565);
    // Reads the camera image again, not the ink result, so the two draws don't depend on each
    // other.
    cmd->Blit(source, edge, _edgeDetectingMat.get(), -1);
    cmd->SetGlobalTexture(edgeTexId, edge);
    cmd->GetTemporaryRT(blurId, w, h, 0, engine::TargetFilter::Bilinear, engine::TargetFormat::RGB565);
    // A plain copy without a material. The final blit writes to the camera target, and a target
    // can't reliably be sampled while it is being drawn to, so it reads from this copy.
    cmd->Blit(source, blur);
    cmd->Blit(blur, source, _fastSurfaceBlurMat.get(), -1);
    // The releases wait until after the final blit, since the blur copy is its source and the
    // other two are still bound as globals during it.
    cmd->ReleaseTemporaryRT(inkId);
    cmd->ReleaseTemporaryRT(edgeId);
    cmd->ReleaseTemporaryRT(blurId);
}
