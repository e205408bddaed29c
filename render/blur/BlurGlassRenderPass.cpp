#include "render/blur/BlurGlassRenderPass.h"

#include "engine/gfx/Material.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectPass.h"

#include <algorithm>

BlurGlassRenderPass::BlurGlassRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat)
    : mat(std::move(mat)) {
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
    cmd->GetTemporaryRT(tempId, EffectPass::Reduced(camera.pixelWidth, factor),
                        EffectPass::Reduced(camera.pixelHeight, factor), 32, engine::TargetFilter::Bilinear,
                        engine::TargetFormat::RGBA16F);
    m_source = engine::RenderTargetIdentifier::Camera();
    if (mat) {
        mat->SetFloat("_BlurSize", static_cast<float>(std::max(factor, 1)));
        cmd->Blit(m_source, engine::RenderTargetIdentifier::Temporary(tempId), mat.get(), 0);
    } else {
        cmd->Blit(m_source, engine::RenderTargetIdentifier::Temporary(tempId));
    }
    cmd->SetGlobalTexture("_BlurGlassTex", engine::RenderTargetIdentifier::Temporary(tempId));
}
