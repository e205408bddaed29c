/*
 * Loads the shader and builds the material and pass around it, then sets the pass up anew for each
 * camera. Whether depthNormalsPass exists is the only record of a successful Create, and
 * AddRenderPasses relies on it.
 */
#include "render/masks/DepthNormalsFeature.h"

#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/CameraRenderer.h"
#include "render/framework/EffectMaterials.h"

void DepthNormalsFeature::Create() {
    // Dropped first, so a repeated Create whose shader load fails does not keep the earlier pass
    // running.
    depthNormalsPass.reset();
    depthNormalsMaterial.reset();
    std::string problem;
    std::shared_ptr<engine::Shader> found = EffectMaterials::LoadShader(shader, &problem);
    if (!found) {
        engine::Log::Error("DepthNormalsTextureShader not found");
        return;
    }
    depthNormalsMaterial = std::make_shared<engine::Material>(found, "Hidden DepthNormals");
    depthNormalsPass = std::make_unique<DepthNormalsPass>(engine::RenderQueueRange::opaque(), 0xFFFFFFFFu,
                                                          depthNormalsMaterial);
    depthNormalsPass->renderPassEvent = engine::RenderPassEvent::AfterRenderingPrePasses;
    depthNormalsTexture.Init("_CameraDepthNormalsTexture");
}

void DepthNormalsFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                          engine::RenderingData& renderingData) {
    if (!depthNormalsPass)
        return;
    // Needed before every enqueue: the target follows this camera's description, and the pass's
    // FrameCleanup resets its handle.
    depthNormalsPass->SetUp(renderingData.cameraData.cameraTargetDescriptor, depthNormalsTexture);
    renderer.EnqueuePass(depthNormalsPass.get());
}
