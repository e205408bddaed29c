// ZoomBlur: a zoom blur towards a screen point with per-channel offsets; active while
// Enable is on and focusPower is above 0. Below the families because two drive it: the
// blur family draws it and the screen family's GlobalVolumeAnim animates it.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

class ZoomBlur : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<engine::FloatParameter> focusPower = Add<engine::FloatParameter>("focusPower", 0.0f);
    std::shared_ptr<engine::IntParameter> focusDetail = Add<engine::IntParameter>("focusDetail", 5);
    std::shared_ptr<engine::Vector2Parameter> focusScreenPosition =
        Add<engine::Vector2Parameter>("focusScreenPosition", engine::Vector2(0, 0));
    std::shared_ptr<engine::IntParameter> referenceResolutionX =
        Add<engine::IntParameter>("referenceResolutionX", 1334);
    std::shared_ptr<engine::FloatParameter> ROffset = Add<engine::FloatParameter>("ROffset", 1.0f);
    std::shared_ptr<engine::FloatParameter> GOffset = Add<engine::FloatParameter>("GOffset", 1.0f);
    std::shared_ptr<engine::FloatParameter> BOffset = Add<engine::FloatParameter>("BOffset", 1.0f);

    bool IsActive() const override { return Enable->Value() && focusPower->Value() > 0; }
};
