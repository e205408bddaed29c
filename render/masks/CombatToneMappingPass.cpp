#include "render/masks/CombatToneMappingPass.h"

#include "engine/pipeline/VolumeManager.h"

CombatToneMappingPass::CombatToneMappingPass(engine::RenderPassEvent evt) {
    renderPassEvent = evt;
    CombatVolume = engine::VolumeManager::Instance().Stack().GetComponent<CombatToneMappingVolume>();
    m_ShaderTagIds = {engine::NameId::Of(k_ShaderTag)};
    m_FilteringSettings.renderQueueRange = engine::RenderQueueRange::all();
    m_FilteringSettings.layerMask = CombatVolume ? CombatVolume->Mask->Value() : 0u;
    m_FilteringSettings.renderingLayerMask = 0xFFFFFFFFu;
}

void CombatToneMappingPass::Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) {
    ConfigureAttachment(cmd, 3, engine::TargetFormat::Default, 0, engine::TargetFilter::Bilinear,
                        {0, 0, 0, 1});
}

void CombatToneMappingPass::Execute(engine::RenderContext& context, engine::RenderingData&) {
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) {
        if (CombatVolume)
            m_FilteringSettings.layerMask = CombatVolume->Mask->Value();
        cmd->DrawRenderers({m_ShaderTagIds, engine::SortingCriteria::CommonTransparent}, m_FilteringSettings);
        cmd->SetGlobalTexture(k_MaskTexture, attachmentHandle.Identifier());
    });
}
