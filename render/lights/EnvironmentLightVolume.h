// EnvironmentLightVolume: the scene's environment colour (the projected-shadow pass
// publishes it). Always active.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

class EnvironmentLightVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::ColorParameter> EnvironmentColor =
        Add<engine::ColorParameter>("EnvironmentColor", engine::Color(0, 0, 0, 1));

    bool IsActive() const override { return true; }
};
