/*
 * Records a plain copy of the camera target into a temporary target and publishes that under a
 * global name. Execute leaves the command buffer to EffectPass::Record and does its own work in
 * Render.
 */
#include "render/blur/BlurGlassRenderPass.h"

#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectPass.h"

BlurGlassRenderPass::BlurGlassRenderPass(engine::RenderPassEvent evt) {
    renderPassEvent = evt;
}

void BlurGlassRenderPass::Execute(engine::RenderContext& context, engine::RenderingData& renderingData) {
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) { Render(cmd, renderingData); });
}

void BlurGlassRenderPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData) {
    const int tempId = engine::NameId::Of("blurGlassTempRT");
    _blurGlassVolume = engine::VolumeManager::Instance().Stack().GetComponent<BlurGlassVolume>();
    // A factor below 1 is only possible with a parameter replaced by one made with such a
    // value; it copies at full size.
    const int factor = _blurGlassVolume ? _blurGlassVolume->BlurSize->Value() : 1;
    const auto& camera = renderingData.cameraData;
    // This method does not release the target, because the global texture set below still refers
    // to it when later materials sample it.
    cmd->GetTemporaryRT(tempId, EffectPass::Reduced(camera.pixelWidth, factor),
                        EffectPass::Reduced(camera.pixelHeight, factor), 32, engine::TargetFilter::Point,
                        engine::TargetFormat::RGBA16F);
    m_source = engine::RenderTargetIdentifier::Camera();
    // No material is given, so no blur kernel runs here; detail is lost through the smaller size
    // alone.
    cmd->Blit(m_source, engine::RenderTargetIdentifier::Temporary(tempId));
    cmd->SetGlobalTexture("_BlurGlassTex", engine::RenderTargetIdentifier::Temporary(tempId));
}
