// CombatToneMappingVolume: switches the _CombatRoleMask mask on the battle camera; Mask holds the layers
// whose "CombatAlphaBuffer" shader passes are drawn into it.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

class CombatToneMappingVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<engine::LayerMaskParameter> Mask = Add<engine::LayerMaskParameter>("Mask", 0u);

    bool IsActive() const override { return Enable->Value(); }
};
