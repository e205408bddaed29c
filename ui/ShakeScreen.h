// ShakeScreen: a button that shakes a camera's position. Each click moves the camera
// through vibrato-per-second random offsets of up to strength units, fading out over
// duration seconds, and puts it back where it was.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Task.h"

#include <random>

namespace engine {
class Camera;
class UIButton;
} // namespace engine

namespace CoolFramework {

class ShakeScreen : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::UIButton> jmBtn;
    float duration = 0;
    float strength = 0;
    int vibrato = 0;
    float randomness = 0;

    void Start() override;
    // One shake of the camera's object with the current values.
    engine::TaskHandle Shake();
    // The offset at time t of a shake (deterministic for a given seed; 0 at the end).
    static engine::Vector3 OffsetAt(float t, float duration, float strength, int vibrato, float randomness,
                                    uint32_t seed);
    void Fields(engine::FieldArchive& archive) override;

private:
    engine::TaskHandle m_shake;
    engine::Vector3 m_origin{};
    std::mt19937 m_random{std::random_device{}()};
};

} // namespace CoolFramework
