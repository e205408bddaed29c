/*
 * Records the projected shadow mask and its blur for one camera. The constructor caches the
 * blended volume components, SetUp and Configure settle the target's format and size, and Execute
 * publishes the values before it draws, since the casters' shaders run with whatever globals are
 * set by then. The blurred result is published last, for the draws that follow.
 */
#include "render/shadows/ProjShadowPass.h"

#include "engine/pipeline/VolumeManager.h"

namespace {

// The component is found by name, so this code needs no header from the lights family. The result
// is null while that name is not registered.
engine::VolumeComponent* EnvironmentLightVolume() {
    const auto* entry = engine::VolumeComponentRegistry::Find(std::string_view("EnvironmentLightVolume"));
    return entry ? engine::VolumeManager::Instance().Stack().GetComponent(entry->type) : nullptr;
}

// The environment light fills the shadows (the ground adds it where the key light is
// blocked); while the lights family is not there, none: the component's default, black.
engine::Color EnvironmentColor(const engine::VolumeComponent* volume) {
    // A missing component, a missing parameter and a parameter of another type all end as a null
    // pointer here, and so as opaque black.
    const auto* p =
        volume ? dynamic_cast<const engine::ColorParameter*>(volume->FindParameter("EnvironmentColor"))
               : nullptr;
    return p ? p->Value() : engine::Color{0, 0, 0, 1};
}

} // namespace

ProjShadowPass::ProjShadowPass(engine::RenderQueueRange renderQueueRange, engine::RenderPassEvent evt,
                               std::shared_ptr<engine::Material> mat, std::shared_ptr<engine::Material> blur)
    : shadowMat(std::move(mat)), blurMat(std::move(blur)) {
    renderPassEvent = evt;
    m_ShaderTagIds = {engine::NameId::Of("ProjShadow")};
    _shadowVolume = engine::VolumeManager::Instance().Stack().GetComponent<ProjShadowVolume>();
    _environmentLightVolume = EnvironmentLightVolume();
    m_FilteringSettings.renderQueueRange = renderQueueRange;
    // A mask of 0 selects no layers. This is only the starting value: Execute copies ShadowMask
    // again each time, so a blended change takes effect without rebuilding the pass.
    m_FilteringSettings.layerMask = _shadowVolume ? _shadowVolume->ShadowMask->Value() : 0u;
    m_FilteringSettings.renderingLayerMask = 0xFFFFFFFFu;
}

void ProjShadowPass::SetUp(const engine::TargetDescriptor& targetDescriptor,
                           engine::RenderTargetHandle handle) {
    // The base call comes first because it stores the incoming description; the format and depth
    // set before it would be overwritten.
    EffectAttachmentPass::SetUp(targetDescriptor, handle);
    descriptor.colorFormat = engine::TargetFormat::R8;
    descriptor.depthBufferBits = 0;
}

void ProjShadowPass::Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) {
    // The divisor 2 halves each side, so a 1920 x 1080 description gives a 960 x 540 mask. White
    // stands for unshadowed ground.
    ConfigureAttachment(cmd, 2, engine::TargetFormat::R8, 0, engine::TargetFilter::Bilinear, {1, 1, 1, 1});
}

void ProjShadowPass::Execute(engine::RenderContext& context, engine::RenderingData&) {
    EffectPass::Record(context, m_ProfilerTag, [&](engine::CommandBuffer* cmd) {
        if (_shadowVolume) {
            const ProjShadowVolume& v = *_shadowVolume;
            cmd->SetGlobalVector("_PlanePoint", {v._PlanePoint.x, v._PlanePoint.y, v._PlanePoint.z, 0});
            cmd->SetGlobalVector("_PlaneNormal", {v._PlaneNormal.x, v._PlaneNormal.y, v._PlaneNormal.z, 0});
            cmd->SetGlobalVector("_ProjLightPos",
                                 {v._ProjLightPos.x, v._ProjLightPos.y, v._ProjLightPos.z, 0});
            cmd->SetGlobalColor("_ProjShadowCol", v._ProjShadowCol);
            cmd->SetGlobalFloat("_ShadowGradient", v._ShadowGradient);
            m_FilteringSettings.layerMask = v.ShadowMask->Value();
        }
        // The lookup is repeated while it yields null, so a lights family registered after this
        // pass was built is still picked up.
        if (!_environmentLightVolume)
            _environmentLightVolume = EnvironmentLightVolume();
        cmd->SetGlobalColor("_EnvironmentColor", EnvironmentColor(_environmentLightVolume));
        cmd->DrawRenderers({m_ShaderTagIds, engine::SortingCriteria::CommonTransparent}, m_FilteringSettings);

        static const int shadowTempId = engine::NameId::Of("shadowTempRT");
        const auto shadowTemp = engine::RenderTargetIdentifier::Temporary(shadowTempId);
        // This target has the description's undivided size, so the blit both blurs and enlarges
        // the mask. It is not released here because the ground samples it later.
        cmd->GetTemporaryRT(shadowTempId, descriptor.width, descriptor.height, 0,
                            engine::TargetFilter::Bilinear, engine::TargetFormat::R8);
        cmd->Blit(attachmentHandle.Identifier(), shadowTemp, blurMat.get());
        cmd->SetGlobalTexture("_ShadowRT", shadowTemp);
    });
}
