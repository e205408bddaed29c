// Light: a light source on a scene object, as effects that collect lights read it
// (colour, range, spot angle; the object's transform gives position and direction,
// its forward axis +z). The engine's own draws are unlit; shaders take lights from
// the properties an effect sets.
//
//   auto* light = go->AddComponent<engine::Light>();
//   light->type = engine::LightType::Spot; light->range = 8; light->spotAngle = 40;
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Spot, Directional, Point };

class Light : public Behaviour {
public:
    LightType type = LightType::Spot;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    // Full cone angle of a spot light, degrees.
    float spotAngle = 30;

    void Fields(FieldArchive& archive) override;
};

} // namespace engine
