/*
 * Builds a black and white mask with two draws through one material, each with its own layer
 * filter, and publishes it as a global texture. The caller runs SetUp before enqueuing, as
 * Configure allocates from the stored description and handle. The layer masks come from the volume
 * component and are read again while recording, so the values taken in the constructor are only
 * starting ones.
 */
#include "render/masks/FullScreenMaskPass.h"

#include "engine/core/Log.h"
#include "engine/pipeline/VolumeManager.h"

FullScreenMaskPass::FullScreenMaskPass(engine::RenderQueueRange renderQueueRange, engine::RenderPassEvent evt,
                                       std::shared_ptr<engine::Material> mat)
    : maskMat(std::move(mat)) {
    renderPassEvent = evt;
    m_ShaderTagIds = {engine::NameId::Of("SRPDefaultUnlit"), engine::NameId::Of("UniversalForward"),
                      engine::NameId::Of("Universal2D")};
    // Registered before the lookup below. If the lookup still gives null, both layer masks start
    // at 0, which selects no layer.
    engine::VolumeComponentRegistry::Register<GameMaskVolume>("GameMaskVolume");
    _gameMaskVolume = engine::VolumeManager::Instance().Stack().GetComponent<GameMaskVolume>();
    m_FilteringSettings.renderQueueRange = renderQueueRange;
    m_FilteringSettings.layerMask = _gameMaskVolume ? _gameMaskVolume->GameStageLayerMask->Value() : 0u;
    m_FilteringOcclusionSettings.renderQueueRange = renderQueueRange;
    m_FilteringOcclusionSettings.layerMask =
        _gameMaskVolume ? _gameMaskVolume->OcclusionLayerMask->Value() : 0u;
}

void FullScreenMaskPass::SetUp(const engine::TargetDescriptor& targetDescriptor,
                               engine::RenderTargetHandle handle) {
    // The base call comes first because it stores the incoming description; the format and depth
    // bits set afterwards then replace the caller's values.
    EffectAttachmentPass::SetUp(targetDescriptor, handle);
    descriptor.colorFormat = engine::TargetFormat::RGBA8;
    descriptor.depthBufferBits = 32;
}

void FullScreenMaskPass::Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) {
    cmd.GetTemporaryRT(attachmentHandle.id, descriptor, engine::TargetFilter::Point);
    ConfigureTarget(attachmentHandle.Identifier());
    // Depth is cleared with the colour: the pooled target may hold an old depth image.
    ConfigureClear(engine::ClearColor | engine::ClearDepth, {0, 0, 0, 1});
}

void FullScreenMaskPass::Execute(engine::RenderContext& context, engine::RenderingData&) {
    // Leaving here records nothing, so this pass does not publish _MaskRT for the frame.
    if (!maskMat) {
        engine::Log::Error("材质丢失");
        return;
    }
    EffectPass::Record(
        context, m_ProfilerTag,
        [&](engine::CommandBuffer* cmd) {
            // A stack built before the component type was registered gets it now.
            if (!_gameMaskVolume)
                _gameMaskVolume = engine::VolumeManager::Instance().Stack().GetComponent<GameMaskVolume>();
            // Read on each run so that layer changes made during play take effect. Without a
            // component the previous filter value stays.
            if (_gameMaskVolume)
                m_FilteringSettings.layerMask = _gameMaskVolume->GameStageLayerMask->Value();
            // The stage has to be drawn before the occluders: a pixel it turns from black to white
            // goes back to black where an occluder is then drawn over it. In the reverse order the
            // stage could paint over the cut-outs.
            cmd->DrawRenderers({m_ShaderTagIds, engine::SortingCriteria::CommonTransparent, maskMat.get(), 0},
                               m_FilteringSettings);
            if (_gameMaskVolume)
                m_FilteringOcclusionSettings.layerMask = _gameMaskVolume->OcclusionLayerMask->Value();
            cmd->DrawRenderers({m_ShaderTagIds, engine::SortingCriteria::CommonTransparent, maskMat.get(), 1},
                               m_FilteringOcclusionSettings);
            cmd->SetGlobalTexture("_MaskRT", attachmentHandle.Identifier());
        },
        true);
}
