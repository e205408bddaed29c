// ProjShadowVolume: switches the projected shadows on the battle camera. ShadowMask is
// the layers whose "ProjShadow" passes are drawn; the plain fields (ground plane, shadow
// light, colour, gradient) are written on the blended stack's component by the
// ProjShadow scene component and are never blended.
#pragma once

#include "engine/core/Math.h"
#include "engine/pipeline/VolumeComponent.h"

class ProjShadowVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<engine::LayerMaskParameter> ShadowMask =
        Add<engine::LayerMaskParameter>("ShadowMask", 0u);

    engine::Vector3 _PlanePoint{0, 0, 0};
    engine::Vector3 _PlaneNormal{0, 0, 0};
    engine::Vector3 _ProjLightPos{0, 0, 0};
    engine::Color _ProjShadowCol{0, 0, 0, 0};
    float _ShadowGradient = 0;

    bool IsActive() const override { return Enable->Value(); }
};
