/*
 * Creates the shadow pass with its materials and queues it for the combat camera while the
 * component is enabled. Create must come before AddRenderPasses, which relies on the pass, handle
 * and component pointer.
 */
#include "render/shadows/ProjShadowRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"

void ProjShadowRenderFeature::Create() {
    // Registration comes first because the lookup below and the one in the pass's constructor both
    // ask for this component.
    engine::VolumeComponentRegistry::Register<ProjShadowVolume>("ProjShadowVolume");
    _shadowVolume = engine::VolumeManager::Instance().Stack().GetComponent<ProjShadowVolume>();
    _shadowTargetHandle.Init("ShadowMapHandle");
    _projShadowPass = std::make_unique<ProjShadowPass>(engine::RenderQueueRange::all(), _renderPassEvent,
                                                       shadowMat, blurMat);
}

void ProjShadowRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                              engine::RenderingData& renderingData) {
    if (renderingData.cameraData.name != EffectCameras::kCombatCamera)
        return;
    if (!_shadowVolume || !_shadowVolume->Enable->Value())
        return;
    engine::TargetDescriptor d = renderingData.cameraData.cameraTargetDescriptor;
    // d is a copy, so the camera's own description keeps its format and depth.
    d.colorFormat = engine::TargetFormat::R8;
    d.depthBufferBits = 0;
    _projShadowPass->SetUp(d, _shadowTargetHandle);
    renderer.EnqueuePass(_projShadowPass.get());
}
