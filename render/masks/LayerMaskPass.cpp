/*
 * Allocates the reduced mask, draws the selected layers into it and publishes it, with the derived
 * class supplying the names and the layer source.
 */
#include "render/masks/LayerMaskPass.h"

// The tag and texture name are kept as pointers, so the strings must outlive the pass.
LayerMaskPass::LayerMaskPass(engine::RenderPassEvent evt, const char* renderTag, const char* shaderTag,
                             const char* maskTexture)
    : m_renderTag(renderTag), m_maskTexture(maskTexture) {
    renderPassEvent = evt;
    m_ShaderTagIds = {engine::NameId::Of(shaderTag)};
    m_FilteringSettings.renderQueueRange = engine::RenderQueueRange::all();
    m_FilteringSettings.renderingLayerMask = 0xFFFFFFFFu;
}

// Cannot run from the base constructor, where MaskLayers is still pure virtual.
void LayerMaskPass::ReadMaskLayers() {
    const engine::LayerMaskParameter* mask = MaskLayers();
    m_FilteringSettings.layerMask = mask ? mask->Value() : 0u;
}

void LayerMaskPass::Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) {
    // The divisor 3 turns a 1920x1080 camera into a 640x360 mask.
    ConfigureAttachment(cmd, 3, engine::TargetFormat::Default, 0, engine::TargetFilter::Bilinear,
                        {0, 0, 0, 1});
}

void LayerMaskPass::Execute(engine::RenderContext& context, engine::RenderingData&) {
    EffectPass::Record(context, m_renderTag, [&](engine::CommandBuffer* cmd) {
        // If the component is missing, the last layers read stay in force.
        if (const engine::LayerMaskParameter* mask = MaskLayers())
            m_FilteringSettings.layerMask = mask->Value();
        cmd->DrawRenderers({m_ShaderTagIds, engine::SortingCriteria::CommonTransparent}, m_FilteringSettings);
        cmd->SetGlobalTexture(m_maskTexture, attachmentHandle.Identifier());
    });
}
