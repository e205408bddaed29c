/*
 * Records two filtered draws, faces and then hair, into one temporary target and publishes it.
 * SetUp must have stored the description and handle before Configure allocates from them. Neither
 * draw passes an override material, so the objects' own shader passes decide what is written.
 */
#include "render/masks/HairPass.h"

HairPass::HairPass(engine::RenderPassEvent evt, uint32_t faceLayer, uint32_t hairLayer)
    : faceShaderTagId(engine::NameId::Of("FaceBuffer")), hairShaderTagId(engine::NameId::Of("HairBuffer")),
      faceLayer(faceLayer), hairLayer(hairLayer) {
    renderPassEvent = evt;
    m_face_FilteringSettings.renderQueueRange = engine::RenderQueueRange::all();
    m_face_FilteringSettings.layerMask = faceLayer;
    m_hair_FilteringSettings.renderQueueRange = engine::RenderQueueRange::all();
    m_hair_FilteringSettings.layerMask = hairLayer;
}

void HairPass::Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) {
    engine::TargetDescriptor d = descriptor;
    cmd.GetTemporaryRT(attachmentHandle.id, d, engine::TargetFilter::Point);
    ConfigureTarget(attachmentHandle.Identifier());
    ConfigureClear(engine::ClearAll, {0, 0, 0, 1});
}

void HairPass::Execute(engine::RenderContext& context, engine::RenderingData&) {
    engine::CommandBuffer* cmd = engine::CommandBufferPool::Get();
    {
        engine::ProfilingScope scope(cmd, k_ProfilingTag);
        // Refreshed from the public fields on each run, so changing faceLayer or hairLayer takes
        // effect on the next one, while a layerMask set directly on the filters is overwritten.
        m_face_FilteringSettings.layerMask = faceLayer;
        m_hair_FilteringSettings.layerMask = hairLayer;
        cmd->DrawRenderers({{faceShaderTagId}, engine::SortingCriteria::CommonOpaque},
                           m_face_FilteringSettings);
        cmd->DrawRenderers({{hairShaderTagId}, engine::SortingCriteria::CommonOpaque},
                           m_hair_FilteringSettings);
        cmd->SetGlobalTexture("_HairMask", attachmentHandle.Identifier());
    }
    // Submitted once the scope has closed, and released only after that.
    context.ExecuteCommandBuffer(*cmd);
    engine::CommandBufferPool::Release(cmd);
}
