// MapAddLightsVolume: the world map's point lights and the map-light inputs of the
// light-effect material. MapSize and IsChangeMap are plain fields game code sets on the
// blended stack's component; raising IsChangeMap uploads the lights again.
#pragma once

#include "engine/pipeline/VolumeComponent.h"
#include "render/lights/AddLightParamter.h"

class MapAddLightsVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<AddLightParamter> AddLightParams = Add<AddLightParamter>("AddLightParams");
    std::shared_ptr<engine::ColorParameter> AmbientColor =
        Add<engine::ColorParameter>("AmbientColor", engine::Color(0, 0, 0, 1));
    std::shared_ptr<engine::ColorParameter> LightColor =
        Add<engine::ColorParameter>("LightColor", engine::Color(1, 1, 1, 1));
    std::shared_ptr<engine::ClampedFloatParameter> Saturation =
        Add<engine::ClampedFloatParameter>("Saturation", 1.0f, 0.0f, 1.0f);
    std::shared_ptr<engine::ClampedFloatParameter> Contrast =
        Add<engine::ClampedFloatParameter>("Contrast", 0.0f, -1.0f, 1.0f);
    std::shared_ptr<engine::TextureParameter> LightMap = Add<engine::TextureParameter>("LightMap");
    std::shared_ptr<engine::TextureParameter> BGLightMap = Add<engine::TextureParameter>("BGLightMap");
    std::shared_ptr<engine::LayerMaskParameter> Mask = Add<engine::LayerMaskParameter>("Mask", 0u);

    engine::Vector2 MapSize{0, 0};
    bool IsChangeMap = true;

    bool IsActive() const override { return Enable->Value(); }
};
