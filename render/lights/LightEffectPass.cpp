/*
 * Runs the light-effect material over the camera image when the volume component is enabled. The
 * constructor takes its components from the global volume stack, and Execute checks them before
 * recording. Render then sends the blended values to the material and copies the image through a
 * temporary target.
 */
#include "render/lights/LightEffectPass.h"

#include "engine/gfx/Material.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectPass.h"

LightEffectPass::LightEffectPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat)
    : lightEffectMat(std::move(mat)) {
    renderPassEvent = evt;
    // These are borrowed pointers into the stack, not owned by the pass, and either may be null,
    // which is why Execute tests both.
    auto& stack = engine::VolumeManager::Instance().Stack();
    _lightEffectVolume = stack.GetComponent<LightEffectVolume>();
    _mapAddLightsVolume = stack.GetComponent<MapAddLightsVolume>();
}

void LightEffectPass::Execute(engine::RenderContext& context, engine::RenderingData& renderingData) {
    // This guard is what lets SetParam and Render dereference the component and the material
    // without checks of their own.
    if (!_lightEffectVolume || !_lightEffectVolume->Enable->Value() || !lightEffectMat)
        return;
    // The map-lights pass writes these same four properties on its own lightMat, but does no work
    // for an empty list. When both passes share one material, this reset keeps the last lit map's
    // values from staying on it.
    if (!_mapAddLightsVolume || _mapAddLightsVolume->AddLightParams->Value().empty()) {
        lightEffectMat->SetColor("_DarkCol", engine::Color(0, 0, 0, 1));
        lightEffectMat->SetFloat("_Saturation", 1);
        lightEffectMat->SetFloat("_Contrast", 0);
        lightEffectMat->SetFloat("_UseMapLights", 0);
    }
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) { Render(cmd, renderingData); });
}

void LightEffectPass::SetParam(const engine::CameraData& camera) {
    const LightEffectVolume& v = *_lightEffectVolume;
    engine::Material& m = *lightEffectMat;
    // The shader property is a four-float vector, so the two-float centre is padded with zeros.
    m.SetVector("_Center", {v._Center->Value().x, v._Center->Value().y, 0, 0});
    m.SetVector("_WindowSize",
                {static_cast<float>(camera.pixelWidth), static_cast<float>(camera.pixelHeight), 0, 0});
    m.SetFloat("_DarkSmoothness", v._DarkSmoothness->Value());
    m.SetFloat("_LightThesold", v._LightThesold->Value());
    m.SetFloat("_LightSmoothness", v._LightSmoothness->Value());
    m.SetFloat("_LightCurvity", v._LightCurvity->Value());
    m.SetFloat("_LightRangeU", v._LightRangeU->Value());
    m.SetFloat("_InSideAddLightsIntensity", v._InSideAddLightsIntensity->Value());
    m.SetFloat("_DarkIntensity", v._DarkIntensity->Value());
    m.SetFloat("_SecondDarkIntensity", v._SecondDarkIntensity->Value());
    m.SetFloat("_DarkCurvity", v._DarkCurvity->Value());
}

void LightEffectPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData) {
    // The name is turned into an id once, on the first call, and reused in later frames.
    static const int tempId = engine::NameId::Of("LightEffectRTTemp");
    const auto& camera = renderingData.cameraData;
    m_source = engine::RenderTargetIdentifier::Camera();
    lightEffectMat->SetFloat("_CameraSize", camera.orthographicSize);
    SetParam(camera);
    EffectPass::CopyThrough(*cmd, tempId, camera.pixelWidth, camera.pixelHeight, lightEffectMat.get());
}
