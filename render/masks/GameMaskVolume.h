// GameMaskVolume: the layers of the full-screen mask: the game stage drawn into it and
// the occluders cut out of it.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

class GameMaskVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<engine::LayerMaskParameter> GameStageLayerMask =
        Add<engine::LayerMaskParameter>("GameStageLayerMask", 0u);
    std::shared_ptr<engine::LayerMaskParameter> OcclusionLayerMask =
        Add<engine::LayerMaskParameter>("OcclusionLayerMask", 0u);

    bool IsActive() const override { return Enable->Value(); }
};
