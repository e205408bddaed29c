#include "render/screen/FogRenderFeature.h"

#include "engine/gfx/Material.h"
#include "render/framework/EffectFamily.h"
#include "render/screen/ScreenCopy.h"

FogRenderPass::FogRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat)
    : fogMat(std::move(mat)) {
    renderPassEvent = evt;
    _fogVolume = engine::VolumeManager::Instance().Stack().GetComponent<FogVolume>();
}

void FogRenderPass::SetParams() {
    fogMat->SetFloat("_FogDensity", _fogVolume->HeightFogDensity->Value());
    fogMat->SetTexture("_HeightMap", _fogVolume->HeightMap->Value());
    fogMat->SetColor("_FogColor", _fogVolume->FogColor->Value());
    fogMat->SetFloat("_FogXSpeed", _fogVolume->FogXSpeed->Value());
    fogMat->SetFloat("_FogYSpeed", _fogVolume->FogYSpeed->Value());
    fogMat->SetFloat("_NoiseAmount", _fogVolume->NoiseAmount->Value());
    fogMat->SetFloat("_DepthFogDensity", _fogVolume->DepthFogDensity->Value());
    fogMat->SetVector("_PlayerPos", _fogVolume->PlayPos->Value());
}

void FogRenderPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    if (!fogMat)
        return;
    static const int tempId = engine::NameId::Of("FogTempRT");
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) {
        if (_fogVolume)
            SetParams();
        ScreenCopy::Through(*cmd,
                            {tempId, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0,
                             engine::TargetFilter::Bilinear, ScreenCopy::DefaultHdr(), false},
                            fogMat.get());
    });
}

void FogRenderFeature::Create() {
    _fogVolume = engine::VolumeManager::Instance().Stack().GetComponent<FogVolume>();
    _fogRenderPass = std::make_unique<FogRenderPass>(evt, mat);
}

void FogRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& data) {
    if (!_fogVolume || !_fogVolume->Enable->Value() || data.cameraData.name != EffectCameras::kMapCamera)
        return;
    renderer.EnqueuePass(_fogRenderPass.get());
}

SceneFogRenderPass::SceneFogRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat)
    : fogMat(std::move(mat)) {
    renderPassEvent = evt;
    _fogVolume = engine::VolumeManager::Instance().Stack().GetComponent<SceneFogVolume>();
}

void SceneFogRenderPass::SetParams() {
    fogMat->SetFloat("_FogDensity", _fogVolume->HeightFogDensity->Value());
    fogMat->SetColor("_FogColor", _fogVolume->FogColor->Value());
    fogMat->SetFloat("_FogXSpeed", _fogVolume->FogXSpeed->Value());
    fogMat->SetFloat("_FogYSpeed", _fogVolume->FogYSpeed->Value());
    fogMat->SetFloat("_NoiseAmount", _fogVolume->NoiseAmount->Value());
}

void SceneFogRenderPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    if (!fogMat)
        return;
    static const int tempId = engine::NameId::Of("SceneFogTempRT");
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) {
        if (_fogVolume)
            SetParams();
        ScreenCopy::Through(*cmd,
                            {tempId, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0,
                             engine::TargetFilter::Bilinear, ScreenCopy::DefaultHdr(), false},
                            fogMat.get());
    });
}

void SceneFogRenderFeature::Create() {
    _fogVolume = engine::VolumeManager::Instance().Stack().GetComponent<SceneFogVolume>();
    _fogRenderPass = std::make_unique<SceneFogRenderPass>(evt, mat);
}

void SceneFogRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& data) {
    if (!_fogVolume || !_fogVolume->Enable->Value() || data.cameraData.name != EffectCameras::kCombatCamera)
        return;
    renderer.EnqueuePass(_fogRenderPass.get());
}
