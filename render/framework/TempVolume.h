// TempVolume: the template effect's component; new effects start from this shape.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

class TempVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);

    bool IsActive() const override { return Enable->Value(); }
};
