// MeshVolumetricLightVolume: switches the mesh volumetric light; Atten is the shafts'
// inner rate, IsUpdate collects the tagged lights again every frame.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

class MeshVolumetricLightVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<engine::ClampedFloatParameter> Atten =
        Add<engine::ClampedFloatParameter>("Atten", 1.0f, 0.0f, 1.0f);
    std::shared_ptr<engine::BoolParameter> IsUpdate = Add<engine::BoolParameter>("IsUpdate", false);

    bool IsActive() const override { return Enable->Value(); }
};
