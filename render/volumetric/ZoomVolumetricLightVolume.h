// ZoomVolumetricLightVolume: the radial light shafts from a screen point; layerMask
// chooses the objects drawn into the light mask. focusScreenPosition is in pixels of
// referenceResolutionX from the screen centre (y up), as the zoom blur's focus is: the
// default (0, 0) is the centre.
#pragma once

#include "engine/core/Math.h"
#include "engine/pipeline/VolumeComponent.h"

// Each parameter is added under its field's name with a default, and the feature and pass read it
// through Value() when they run, so changes apply without rebuilding them.
class ZoomVolumetricLightVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<engine::FloatParameter> focusPower = Add<engine::FloatParameter>("focusPower", 0.0f);
    std::shared_ptr<engine::IntParameter> focusDetail = Add<engine::IntParameter>("focusDetail", 5);
    std::shared_ptr<engine::Vector2Parameter> focusScreenPosition =
        Add<engine::Vector2Parameter>("focusScreenPosition", engine::Vector2{0, 0});
    std::shared_ptr<engine::IntParameter> referenceResolutionX =
        Add<engine::IntParameter>("referenceResolutionX", 1334);
    // The default 0 selects no layer, so turning Enable on alone leaves the light mask empty.
    std::shared_ptr<engine::LayerMaskParameter> layerMask = Add<engine::LayerMaskParameter>("layerMask", 0u);

    bool IsActive() const override { return Enable->Value(); }
};
