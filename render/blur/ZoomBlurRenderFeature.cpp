/*
 * Draws the zoom blur by copying the camera's colour target aside and blitting it back through the
 * material. The feature filters by camera name and volume state, hands the pass its target and
 * enqueues it. The pass then makes the checks that concern the material and the camera's
 * post-processing switch before it records anything.
 */
#include "render/blur/ZoomBlurRenderFeature.h"

#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectPass.h"

using engine::NameId;

// Initialised as static data rather than in Create, so NameId::Of has to work before any feature
// is built.
const int ZoomBlurPass::MainTexId = NameId::Of("_MainTex");
const int ZoomBlurPass::TempTargetId = NameId::Of("_TempTargetId");
const int ZoomBlurPass::FocusPowerId = NameId::Of("_FocusPower");
const int ZoomBlurPass::FocusDetailId = NameId::Of("_FocusDetail");
const int ZoomBlurPass::FocusScreenPositionId = NameId::Of("_FocusScreenPosition");
const int ZoomBlurPass::ReferenceResolutionXId = NameId::Of("_ReferenceResolutionX");

void ZoomBlurRenderFeature::Create() {
    zoomBlur = engine::VolumeManager::Instance().Stack().GetComponent<ZoomBlur>();
    // The event is fixed here, while the material comes from the feature's field and is shared
    // with the pass from this point on.
    zoomBlurPass =
        std::make_unique<ZoomBlurPass>(engine::RenderPassEvent::BeforeRenderingPostProcessing, mat);
}

void ZoomBlurRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                            engine::RenderingData& renderingData) {
    if (!engine::CameraNameMatches(CameraName, renderingData.cameraData.name))
        return;
    if (!zoomBlur || !zoomBlur->IsActive())
        return;
    // The pass keeps its target between frames, so it is refreshed before each enqueue.
    zoomBlurPass->SetUp(renderer.cameraColorTarget());
    renderer.EnqueuePass(zoomBlurPass.get());
}

ZoomBlurPass::ZoomBlurPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat)
    : ZoomBlurMat(std::move(mat)) {
    renderPassEvent = evt;
    zoomBlur = engine::VolumeManager::Instance().Stack().GetComponent<ZoomBlur>();
}

void ZoomBlurPass::Execute(engine::RenderContext& context, engine::RenderingData& renderingData) {
    // Tested before the post-processing switch, so a missing material is reported even for a
    // camera that has post-processing off.
    if (!ZoomBlurMat) {
        engine::Log::Error("Material not created");
        return;
    }
    // The feature does not look at postProcessEnabled: for a camera without it the pass is still
    // enqueued, but ends here with nothing recorded.
    if (!renderingData.cameraData.postProcessEnabled || !zoomBlur || !zoomBlur->IsActive())
        return;
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) { Render(cmd, renderingData); });
}

void ZoomBlurPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData) {
    // Takes the scaled pixel size, unlike the dual and glass blurs, which use pixelWidth and
    // pixelHeight.
    const int W = renderingData.cameraData.scaledPixelWidth;
    const int H = renderingData.cameraData.scaledPixelHeight;
    // A reference to the shared material, not a copy: the values set below stay in it after the
    // pass ends.
    engine::Material& m = *ZoomBlurMat;
    m.SetFloat(NameId::NameOf(FocusPowerId), zoomBlur->focusPower->Value());
    m.SetInt(NameId::NameOf(FocusDetailId), zoomBlur->focusDetail->Value());
    const engine::Vector2 focus = zoomBlur->focusScreenPosition->Value();
    m.SetVector(NameId::NameOf(FocusScreenPositionId), {focus.x, focus.y, 0, 0});
    m.SetInt(NameId::NameOf(ReferenceResolutionXId), zoomBlur->referenceResolutionX->Value());
    m.SetFloat("_ROffset", zoomBlur->ROffset->Value());
    m.SetFloat("_GOffset", zoomBlur->GOffset->Value());
    m.SetFloat("_BOffset", zoomBlur->BOffset->Value());
    cmd->SetGlobalTexture(MainTexId, currentTarget);
    cmd->GetTemporaryRT(TempTargetId, W, H, 0, engine::TargetFilter::Point);
    // The image goes out and back because one blit cannot dependably read and write the same
    // target. Only the way back applies the material, with its pass 0.
    cmd->Blit(currentTarget, engine::RenderTargetIdentifier::Temporary(TempTargetId));
    cmd->Blit(engine::RenderTargetIdentifier::Temporary(TempTargetId), currentTarget, &m, 0);
}
