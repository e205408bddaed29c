#include "render/masks/ToneMappingPass.h"

#include "engine/pipeline/VolumeManager.h"

ToneMappingPass::ToneMappingPass(engine::RenderPassEvent evt) {
    renderPassEvent = evt;
    volume = engine::VolumeManager::Instance().Stack().GetComponent<ToneMappingVolume>();
    m_ShaderTagIds = {engine::NameId::Of(k_ShaderTag)};
    m_FilteringSettings.renderQueueRange = engine::RenderQueueRange::all();
    m_FilteringSettings.layerMask = volume ? volume->Mask->Value() : 0u;
    m_FilteringSettings.renderingLayerMask = 0xFFFFFFFFu;
}

void ToneMappingPass::Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) {
    ConfigureAttachment(cmd, 3, engine::TargetFormat::Default, 0, engine::TargetFilter::Bilinear,
                        {0, 0, 0, 1});
}

void ToneMappingPass::Execute(engine::RenderContext& context, engine::RenderingData&) {
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) {
        if (volume)
            m_FilteringSettings.layerMask = volume->Mask->Value();
        cmd->DrawRenderers({m_ShaderTagIds, engine::SortingCriteria::CommonTransparent}, m_FilteringSettings);
        cmd->SetGlobalTexture(k_MaskTexture, attachmentHandle.Identifier());
    });
}
