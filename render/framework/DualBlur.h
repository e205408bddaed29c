// DualBlur: the dual blur of the battle camera, with the view point the sharp image
// stays around. Below the families because two drive it: the blur family draws it and
// the screen family's GlobalVolumeAnim animates it.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

class DualBlur : public engine::VolumeComponent {
public:
    using Clamped = engine::ClampedFloatParameter;

    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<engine::FloatParameter> BlurRadius = Add<engine::FloatParameter>("BlurRadius", 5.0f);
    std::shared_ptr<Clamped> _Thresold0 = Add<Clamped>("_Thresold0", 0.0f, 0.0f, 1.0f);
    std::shared_ptr<Clamped> _Smoothness = Add<Clamped>("_Smoothness", 0.0f, 0.0f, 1.0f);
    std::shared_ptr<engine::Vector2Parameter> _ViewPoint =
        Add<engine::Vector2Parameter>("_ViewPoint", engine::Vector2(0.5f, 0.5f));
    std::shared_ptr<Clamped> _ViewDistance = Add<Clamped>("_ViewDistance", 1.0f, 0.0f, 2.0f);
    std::shared_ptr<Clamped> _HeightOffset = Add<Clamped>("_HeightOffset", 1.0f, 0.0f, 2.0f);
    std::shared_ptr<engine::BoolParameter> _Rounded = Add<engine::BoolParameter>("_Rounded", false);

    bool IsActive() const override { return Enable->Value(); }
};
