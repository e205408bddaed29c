// ZoomVolumetricLightRenderFeature: the zoom volumetric light for the camera named
// CameraName, while the shaft material is set and the component's Enable is on.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/volumetric/ZoomVolumetricLightPass.h"

#include <memory>
#include <string>

class ZoomVolumetricLightRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    std::shared_ptr<engine::Material> mat;
    std::shared_ptr<engine::Material> maskMat;
    engine::RenderPassEvent evt = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::string CameraName = "CombatCamera";

    std::unique_ptr<ZoomVolumetricLightPass> _zoomVolumetricLightPass;
    engine::RenderTargetHandle _zoomVolumetricMaskHandle;
    ZoomVolumetricLightVolume* _zoomVolumetricLightVolume = nullptr;
};
