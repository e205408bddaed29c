/*
 * Filters an image in place: it is copied to a temporary target of the camera's pixel size and
 * drawn back through the mask material.
 */
#include "render/masks/RenderMaskPass.h"

#include "engine/gfx/Material.h"
#include "render/framework/EffectMaterials.h"
#include "render/framework/EffectPass.h"

RenderMaskPass::RenderMaskPass(engine::RenderPassEvent evt) {
    renderPassEvent = evt;
    scanEffectMaskMat = EffectMaterials::CreateOrLog(k_ShaderAddress);
}

void RenderMaskPass::Execute(engine::RenderContext& context, engine::RenderingData& renderingData) {
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) { Render(cmd, renderingData); });
}

void RenderMaskPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData) {
    static const int tempId = engine::NameId::Of("MaskRTTemp");
    const auto temp = engine::RenderTargetIdentifier::Temporary(tempId);
    cmd->GetTemporaryRT(tempId, renderingData.cameraData.pixelWidth, renderingData.cameraData.pixelHeight);
    // The plain copy comes first because a shader cannot dependably sample the target it is
    // writing to.
    cmd->Blit(m_source, temp);
    cmd->Blit(temp, m_source, scanEffectMaskMat.get());
    cmd->ReleaseTemporaryRT(tempId);
}
