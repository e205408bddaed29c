/*
 * Draws the objects on chosen layers with their "Reflection" shader pass into an attachment and
 * publishes it as a global texture. The constructor sets up the filter and finds the volume, SetUp
 * and Configure prepare the target, and Execute records the draw and then the globals that later
 * materials read.
 */
#include "render/shadows/PlaneReflectionPass.h"

#include "engine/pipeline/VolumeManager.h"

PlaneReflectionPass::PlaneReflectionPass(engine::RenderPassEvent evt, uint32_t mask) : layerMask(mask) {
    renderPassEvent = evt;
    _planeReflectionVolume = engine::VolumeManager::Instance().Stack().GetComponent<PlaneReflectionVolume>();
    m_ShaderTagIds = {engine::NameId::Of("Reflection")};
    m_FilteringSettings.renderQueueRange = engine::RenderQueueRange::all();
    m_FilteringSettings.layerMask = mask;
    m_FilteringSettings.renderingLayerMask = 0xFFFFFFFFu;
}

void PlaneReflectionPass::SetUp(const engine::TargetDescriptor& targetDescriptor,
                                engine::RenderTargetHandle handle) {
    // The base call comes first so that the format set next is the one that remains.
    EffectAttachmentPass::SetUp(targetDescriptor, handle);
    descriptor.colorFormat = engine::TargetFormat::RGBA8;
}

void PlaneReflectionPass::Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) {
    ConfigureAttachment(cmd, 3, engine::TargetFormat::RGB565, 0, engine::TargetFilter::Bilinear,
                        {0, 0, 0, 1});
}

void PlaneReflectionPass::Execute(engine::RenderContext& context, engine::RenderingData&) {
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) {
        // Copied on each run, so a changed layerMask takes effect at the next Execute.
        m_FilteringSettings.layerMask = layerMask;
        cmd->DrawRenderers({m_ShaderTagIds, engine::SortingCriteria::CommonTransparent}, m_FilteringSettings);
        // With no volume the plane position falls back to a default vector.
        const engine::Vector3 p =
            _planeReflectionVolume ? _planeReflectionVolume->ReflectionPlanePos->Value() : engine::Vector3{};
        cmd->SetGlobalVector("_ReflectionPlanePos", {p.x, p.y, p.z, 0});
        cmd->SetGlobalTexture("_PlaneReflectionTexture", attachmentHandle.Identifier());
    });
}
