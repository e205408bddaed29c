/*
 * Redraws the camera image through the galaxy material while GalaxyVolume is on. The feature picks
 * the camera and sets the source; the pass tests the switch, loads the component's values into the
 * material and copies the image through a temporary. Feature and pass each look the component up
 * for themselves, once, when they are built. Its type must therefore be registered before Create
 * runs.
 */
#include "render/screen/GalaxyRenderFeature.h"

#include "engine/gfx/Material.h"
#include "render/framework/EffectFamily.h"
#include "render/framework/ScreenCopy.h"

// The event is fixed here, since the feature passes in only the material.
GalaxyPass::GalaxyPass(std::shared_ptr<engine::Material> mat) : fullScreenGalaxyMat(std::move(mat)) {
    renderPassEvent = engine::RenderPassEvent::BeforeRenderingTransparents;
    _galaxyVolume = engine::VolumeManager::Instance().Stack().GetComponent<GalaxyVolume>();
}

// Dereferences the material and the component unchecked, so it may run only behind the tests in
// Execute. Values are read through the component's pointers on every call, so a parameter object
// replaced between frames, as GlobalVolumeAnim does with _Alpha, is picked up at the next draw.
void GalaxyPass::SetParams() {
    engine::Material& m = *fullScreenGalaxyMat;
    const GalaxyVolume& v = *_galaxyVolume;
    m.SetTexture("_MaskTex", v._MaskTex->Value());
    m.SetTexture("_DisturbTex", v._DisturbTex->Value());
    m.SetTexture("_DissolveTex", v._DissolveTex->Value());
    m.SetTexture("_CubeMap", v._CubeMap->Value());
    m.SetTexture("_StarCubeMap", v._StarCubeMap->Value());
    m.SetVector("_DissolveCenter", v._DissolveCenter->Value());
    m.SetFloat("_RotateSpeedY", v._RotateSpeedY->Value());
    m.SetFloat("_RotateSpeedX", v._RotateSpeedX->Value());
    m.SetFloat("_RotateSpeedBGY", v._RotateSpeedBGY->Value());
    m.SetFloat("_RotateSpeedBGX", v._RotateSpeedBGX->Value());
    m.SetFloat("_RotateAngleBGY", v._RotateAngleBGY->Value());
    m.SetFloat("_RotateAngleBGX", v._RotateAngleBGX->Value());
    m.SetFloat("_RotateAngleY", v._RotateAngleY->Value());
    m.SetFloat("_RotateAngleX", v._RotateAngleX->Value());
    m.SetFloat("_DisturbSpeedU", v._DisturbSpeedU->Value());
    m.SetFloat("_DisturbSpeedV", v._DisturbSpeedV->Value());
    m.SetFloat("_dissolveIntensity", v._dissolveIntensity->Value());
    m.SetFloat("_dissolveClip", v._dissolveClip->Value());
    m.SetFloat("_dissolveStrength", v._dissolveStrength->Value());
    m.SetFloat("_dissolveWidth", v._dissolveWidth->Value());
    m.SetFloat("_dissolveSmoothness", v._dissolveSmoothness->Value());
    m.SetFloat("_Alpha", v._Alpha->Value());
}

void GalaxyPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    // Enable is tested here and not in AddRenderPasses, so a switched-off galaxy is still enqueued
    // but records nothing.
    if (!_galaxyVolume || !_galaxyVolume->Enable->Value() || !fullScreenGalaxyMat)
        return;
    // Resolved once, on the first frame that gets past the tests above, and shared by all
    // instances.
    static const int tempId = engine::NameId::Of("galaxy tempRT");
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) {
        SetParams();
        ScreenCopy::Through(*cmd,
                            {tempId, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0,
                             engine::TargetFilter::Point, engine::TargetFormat::Default, true},
                            fullScreenGalaxyMat.get(), m_source);
    });
}

void GalaxyRenderFeature::Create() {
    _galaxyVolume = engine::VolumeManager::Instance().Stack().GetComponent<GalaxyVolume>();
    _galaxyPass = std::make_unique<GalaxyPass>(GalaxyMat);
}

void GalaxyRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& data) {
    if (!_galaxyVolume || !engine::CameraNameMatches(CameraName, data.cameraData.name))
        return;
    // Sets the source that Execute hands to ScreenCopy::Through, so it comes before the frame runs
    // the pass.
    _galaxyPass->SetUp(engine::RenderTargetIdentifier::Camera());
    renderer.EnqueuePass(_galaxyPass.get());
}
