/*
 * Draws both fogs with one Execute: the component's values go into the fog material, then the
 * camera image is copied through it. The derived passes supply the tag, the temporary's name and
 * SetParams, and the features supply the camera.
 */
#include "render/screen/FogRenderFeature.h"

#include "engine/gfx/Material.h"
#include "render/framework/EffectFamily.h"
#include "render/framework/ScreenCopy.h"

// Both strings are kept as pointers, so they must outlive the pass; the callers hand in literals.
template <class Volume>
FogPassBase<Volume>::FogPassBase(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat,
                                 const char* cmdTag, const char* tempName)
    : fogMat(std::move(mat)), m_cmdTag(cmdTag), m_tempName(tempName) {
    renderPassEvent = evt;
    _fogVolume = engine::VolumeManager::Instance().Stack().GetComponent<Volume>();
}

// Needs fogMat and _fogVolume to be set, which Execute checks before SetParams. A further Volume
// type must have these five fields under the same names.
template <class Volume> void FogPassBase<Volume>::SetSharedParams() {
    fogMat->SetFloat("_FogDensity", _fogVolume->HeightFogDensity->Value());
    fogMat->SetColor("_FogColor", _fogVolume->FogColor->Value());
    fogMat->SetFloat("_FogXSpeed", _fogVolume->FogXSpeed->Value());
    fogMat->SetFloat("_FogYSpeed", _fogVolume->FogYSpeed->Value());
    fogMat->SetFloat("_NoiseAmount", _fogVolume->NoiseAmount->Value());
}

template <class Volume>
void FogPassBase<Volume>::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    if (!fogMat)
        return;
    if (m_tempId == 0)
        m_tempId = engine::NameId::Of(m_tempName);
    EffectPass::Record(context, m_cmdTag, [&](engine::CommandBuffer* cmd) {
        // Without the component the image is still drawn, with whatever values the material
        // already holds.
        if (_fogVolume)
            SetParams();
        ScreenCopy::Through(*cmd,
                            {m_tempId, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0,
                             engine::TargetFilter::Bilinear, ScreenCopy::DefaultHdr(), false},
                            fogMat.get());
    });
}

// The template bodies are in this source file, so other files can link only against the
// instantiations named here; a new fog component needs its own line.
template class FogPassBase<FogVolume>;
template class FogPassBase<SceneFogVolume>;

// cmdTag is static, so it can be passed to the base before this object's members exist.
FogRenderPass::FogRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat)
    : FogPassBase(evt, std::move(mat), cmdTag, "FogTempRT") {}

void FogRenderPass::SetParams() {
    SetSharedParams();
    fogMat->SetTexture("_HeightMap", _fogVolume->HeightMap->Value());
    fogMat->SetFloat("_DepthFogDensity", _fogVolume->DepthFogDensity->Value());
    fogMat->SetVector("_PlayerPos", _fogVolume->PlayPos->Value());
}

FogRenderFeature::FogRenderFeature() : FogFeatureBase(EffectCameras::kMapCamera) {}

SceneFogRenderPass::SceneFogRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat)
    : FogPassBase(evt, std::move(mat), cmdTag, "SceneFogTempRT") {}

void SceneFogRenderPass::SetParams() {
    SetSharedParams();
}

SceneFogRenderFeature::SceneFogRenderFeature() : FogFeatureBase(EffectCameras::kCombatCamera) {}
