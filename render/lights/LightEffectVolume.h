// LightEffectVolume: the lit centre, the light and dark thresholds, smoothness and
// curvature of the world map's light effect. Its Enable is created with the override
// flag on, so a profile that carries the component switches the effect by its value.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

class LightEffectVolume : public engine::VolumeComponent {
public:
    using Clamped = engine::ClampedFloatParameter;

    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false, true);
    std::shared_ptr<engine::Vector2Parameter> _Center =
        Add<engine::Vector2Parameter>("_Center", engine::Vector2(0.5f, 0.5f));
    std::shared_ptr<Clamped> _LightThesold = Add<Clamped>("_LightThesold", 0.134f, 0.0f, 1.0f);
    std::shared_ptr<Clamped> _LightSmoothness = Add<Clamped>("_LightSmoothness", 0.107f, 0.0f, 1.0f);
    std::shared_ptr<Clamped> _LightCurvity = Add<Clamped>("_LightCurvity", 2.0f, 2.0f, 20.0f);
    std::shared_ptr<Clamped> _DarkSmoothness = Add<Clamped>("_DarkSmoothness", 0.449f, 0.0f, 1.0f);
    std::shared_ptr<Clamped> _DarkIntensity = Add<Clamped>("_DarkIntensity", 0.0f, 0.0f, 1.0f);
    std::shared_ptr<Clamped> _SecondDarkIntensity = Add<Clamped>("_SecondDarkIntensity", 1.0f, 0.0f, 1.0f);
    std::shared_ptr<Clamped> _DarkCurvity = Add<Clamped>("_DarkCurvity", 1.0f, 1.0f, 1.5f);
    std::shared_ptr<Clamped> _LightRangeU = Add<Clamped>("_LightRangeU", 0.2f, 0.0f, 1.0f);
    std::shared_ptr<Clamped> _LightRangeV = Add<Clamped>("_LightRangeV", 0.3f, 0.0f, 1.0f);
    std::shared_ptr<Clamped> _InSideAddLightsIntensity =
        Add<Clamped>("_InSideAddLightsIntensity", 0.34f, 0.0f, 2.0f);
    std::shared_ptr<Clamped> _OutSideAddLightsIntensity =
        Add<Clamped>("_OutSideAddLightsIntensity", 0.96f, 0.0f, 2.0f);

    bool IsActive() const override { return Enable->Value(); }
};
