/*
 * Redraws the camera image through one material. The feature builds its pass in Create and queues
 * it for a camera while the blended volume's Enable is on; the pass then records the copy at the
 * camera's full pixel size.
 */
#include "render/screen/SNNRenderFeature.h"

#include "render/framework/EffectFamily.h"
#include "render/framework/ScreenCopy.h"

SNNRenderPass::SNNRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> m)
    : mat(std::move(m)) {
    renderPassEvent = evt;
}

void SNNRenderPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    if (!mat)
        return;
    // The name is turned into an id on the first call and kept for later frames.
    static const int tempId = engine::NameId::Of("SNNTempRT");
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) {
        ScreenCopy::Through(*cmd,
                            {tempId, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0,
                             engine::TargetFilter::Point, engine::TargetFormat::Default, true},
                            mat.get());
    });
}

void SNNRenderFeature::Create() {
    _snnVolume = engine::VolumeManager::Instance().Stack().GetComponent<SNNVolume>();
    _snnRenderPass = std::make_unique<SNNRenderPass>(evt, mat);
}

void SNNRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData&) {
    if (!_snnVolume || !_snnVolume->Enable->Value())
        return;
    renderer.EnqueuePass(_snnRenderPass.get());
}
