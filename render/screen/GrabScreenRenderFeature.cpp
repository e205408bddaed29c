/*
 * Publishes a half-size copy of the camera image for later materials and, as a separate feature,
 * prepares a small black target. The grab does its work in Execute with a temporary it allocates
 * itself; the clear does it all in Configure, through the attachment. Each feature filters by
 * camera name before enqueueing its pass.
 */
#include "render/screen/GrabScreenRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "render/framework/ScreenCopy.h"

GrabScreenPass::GrabScreenPass(engine::RenderPassEvent evt) {
    renderPassEvent = evt;
}

void GrabScreenPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    static const int grabId = engine::NameId::Of("GrabScreenTempRT");
    static const int texId = engine::NameId::Of("_GrabScreenTex");
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) {
        const auto grab = engine::RenderTargetIdentifier::Temporary(grabId);
        // A 1920x1080 camera gives a 960x540 grab. The pass does not release it, because materials
        // drawn later still sample it through the global texture.
        cmd->GetTemporaryRT(grabId, EffectPass::Reduced(data.cameraData.pixelWidth, 2),
                            EffectPass::Reduced(data.cameraData.pixelHeight, 2), 0,
                            engine::TargetFilter::Bilinear, ScreenCopy::DefaultHdr());
        // The copy holds what the camera has drawn up to this pass's event; anything drawn
        // afterwards is absent from it.
        cmd->Blit(engine::RenderTargetIdentifier::Camera(), grab);
        cmd->SetGlobalTexture(texId, grab);
    });
}

void GrabScreenRenderFeature::Create() {
    _grabScreenPass = std::make_unique<GrabScreenPass>(evt);
}

void GrabScreenRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& data) {
    const std::string& name = data.cameraData.name;
    // The scene camera gets the grab too, while the clear below serves only the combat and map
    // cameras.
    if (name != EffectCameras::kCombatCamera && name != EffectCameras::kMapCamera &&
        name != EffectCameras::kSceneCamera)
        return;
    renderer.EnqueuePass(_grabScreenPass.get());
}

ClearGrabScreenRenderFeature::ClearGrabScreenRenderPass::ClearGrabScreenRenderPass(
    engine::RenderPassEvent evt) {
    renderPassEvent = evt;
}

// Divides the size by 10, so 1920x1080 becomes 192x108, and clears to black with alpha 1. SetUp
// must have supplied the descriptor and handle by then.
void ClearGrabScreenRenderFeature::ClearGrabScreenRenderPass::Configure(engine::CommandBuffer& cmd,
                                                                        const engine::TargetDescriptor&) {
    ConfigureAttachment(cmd, 10, engine::TargetFormat::Default, 0, engine::TargetFilter::Bilinear,
                        {0, 0, 0, 1});
}

// Draws nothing: the pass is enqueued for the clear that Configure requests.
void ClearGrabScreenRenderFeature::ClearGrabScreenRenderPass::Execute(engine::RenderContext&,
                                                                      engine::RenderingData&) {}

void ClearGrabScreenRenderFeature::Create() {
    _targetHandle.Init("ClearGrabScreenTarget");
    _clearGrabScreenRenderPass = std::make_unique<ClearGrabScreenRenderPass>(_evt);
}

void ClearGrabScreenRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                                   engine::RenderingData& data) {
    const std::string& name = data.cameraData.name;
    if (name != EffectCameras::kCombatCamera && name != EffectCameras::kMapCamera)
        return;
    // A copy by value, so the change to R8 stays out of the camera's own descriptor, which other
    // passes read.
    engine::TargetDescriptor descriptor = data.cameraData.cameraTargetDescriptor;
    descriptor.colorFormat = engine::TargetFormat::R8;
    _clearGrabScreenRenderPass->SetUp(descriptor, _targetHandle);
    renderer.EnqueuePass(_clearGrabScreenRenderPass.get());
}
