/*
 * Builds the hair pass once, then gives it a single-channel version of each camera's description
 * before enqueuing it.
 */
#include "render/masks/HairRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"

void HairRenderFeature::Create() {
    _hairMaskHandle.Init("hairMask");
    _hairPass = std::make_unique<HairPass>(_evt, _faceLayer, _hairLayer);
}

void HairRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                        engine::RenderingData& renderingData) {
    _hairMaskHandle.Init("hairMask");
    // A copy, so the camera keeps its own colour format; size and depth bits carry over unchanged.
    engine::TargetDescriptor d = renderingData.cameraData.cameraTargetDescriptor;
    d.colorFormat = engine::TargetFormat::R8;
    _hairPass->SetUp(d, _hairMaskHandle);
    renderer.EnqueuePass(_hairPass.get());
}
