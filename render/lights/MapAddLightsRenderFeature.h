// MapAddLightsRenderFeature: enqueues the map-lights pass for the camera named
// cameraName while the map-lights component is on and the light effect is on too.
// Its injection point comes before the light effect's, whose material reads what the
// pass publishes.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/lights/LightEffectVolume.h"
#include "render/lights/MapAddLightsPass.h"

#include <memory>
#include <string>

class MapAddLightsRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent evt = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::shared_ptr<engine::Material> mat;
    std::shared_ptr<engine::Material> lightMat;
    std::shared_ptr<engine::Material> maskMat;
    std::string cameraName;

    MapAddLightsVolume* _mapAddLightsVolume = nullptr;
    LightEffectVolume* _lightEffectVolume = nullptr;
    std::unique_ptr<MapAddLightsPass> _mapAddLightsPass;
    engine::RenderTargetHandle _MapAddLightsMaskHandle;
};
