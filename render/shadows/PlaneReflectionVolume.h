// PlaneReflectionVolume: switches the plane reflection on the battle camera;
// ReflectionPlanePos is the reflecting plane's position, published for the ground.
// Its active test is always true: the feature tests Enable.
#pragma once

#include "engine/core/Math.h"
#include "engine/pipeline/VolumeComponent.h"

class PlaneReflectionVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<engine::Vector3Parameter> ReflectionPlanePos =
        Add<engine::Vector3Parameter>("ReflectionPlanePos", engine::Vector3{0, 0, 0});

    bool IsActive() const override { return true; }
};
