// BlurGlassVolume: the reduced copy of the battle camera's image that glass materials
// sample as "_BlurGlassTex"; BlurSize is the reduction in each direction.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

class BlurGlassVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<engine::ClampedIntParameter> BlurSize =
        Add<engine::ClampedIntParameter>("BlurSize", 2, 1, 10);

    bool IsActive() const override { return Enable->Value(); }
};
