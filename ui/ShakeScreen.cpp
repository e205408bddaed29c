/*
 * Shake runs a task that each frame sets the camera to a saved origin plus OffsetAt, which
 * interpolates between the points that Point generates. Because the offset is a pure function of
 * time and seed, no state beyond the origin and start time carries over between frames.
 */
#include "ui/ShakeScreen.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UIButton.h"

#include <cmath>

namespace CoolFramework {

namespace {

// The k-th shake point: a direction turning by about 180 degrees plus up to
// randomness degrees each step, with an amplitude fading to zero.
engine::Vector3 Point(int k, int points, float strength, float randomness, uint32_t seed) {
    // The first and last points are zero, so the shake starts and ends at the origin.
    if (k <= 0 || k >= points)
        return {};
    // Reseeding replays the same sequence on each call, so point k is identical whether it ends
    // one segment or begins the next.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> spread(-randomness, randomness);
    float angle = std::uniform_real_distribution<float>(0, 360)(rng);
    for (int i = 1; i < k; ++i)
        angle += 180 + spread(rng);
    // With strength 70 and 12 points, point 3 fades to 0.75 and has amplitude 52.5.
    const float fade = 1.0f - static_cast<float>(k) / points;
    const float rad = angle * engine::Mathf::Deg2Rad;
    return {std::cos(rad) * strength * fade, std::sin(rad) * strength * fade, 0};
}

} // namespace

engine::Vector3 ShakeScreen::OffsetAt(float t, float duration, float strength, int vibrato, float randomness,
                                      uint32_t seed) {
    if (duration <= 0 || t >= duration)
        return {};
    // A vibrato of 30 over 0.4 seconds gives 12 points. At least 2 are needed for one nonzero
    // point between the two ends. At t = 0.15, pos is about 4.5, halfway between points 4 and 5.
    const int points = std::max(2, static_cast<int>(std::round(vibrato * duration)));
    const float pos = std::max(0.0f, t) / duration * points;
    const int k = static_cast<int>(pos);
    const float f = pos - k;
    return engine::Vector3::Lerp(Point(k, points, strength, randomness, seed),
                                 Point(k + 1, points, strength, randomness, seed), f);
}

void ShakeScreen::Start() {
    // Values given to these four fields before Start runs are replaced here.
    duration = 0.4f;
    strength = 70;
    vibrato = 30;
    randomness = 50;
    if (jmBtn)
        jmBtn->onClick.Add([self = engine::Ref<ShakeScreen>(this)] {
            if (self)
                self->Shake();
        });
}

engine::TaskHandle ShakeScreen::Shake() {
    if (!camera)
        return {};
    engine::Transform* target = camera->transform();
    // A running shake has the camera displaced, so its position is read as the origin only when no
    // shake is active. Otherwise repeated clicks would make the camera drift.
    if (!m_shake.IsDone())
        m_shake.Stop();
    else
        m_origin = target->LocalPosition();
    const uint32_t seed = m_random();
    // The lambda captures nothing and takes parameters because a coroutine keeps its parameters in
    // its frame, while captures would die with the temporary lambda. It also means that changing
    // the fields mid-shake affects only the next one.
    m_shake = StartTask(
        [](ShakeScreen* self, engine::Ref<engine::Camera> cam, float d, float s, int v, float r,
           uint32_t sd) -> engine::Task {
            const double start = engine::Time::GameTime();
            for (;;) {
                if (!cam)
                    co_return;
                const float t = static_cast<float>(engine::Time::GameTime() - start);
                // The position is set before the end test, so the last pass, where the offset is
                // zero, puts the camera back exactly at the origin.
                cam->transform()->SetLocalPosition(self->m_origin + OffsetAt(t, d, s, v, r, sd));
                if (t >= d)
                    co_return;
                co_await engine::NextFrame{};
            }
        }(this, camera, duration, strength, vibrato, randomness, seed),
        "ShakeScreen");
    return m_shake;
}

void ShakeScreen::Fields(engine::FieldArchive& archive) {
    Behaviour::Fields(archive);
    archive.Reference("camera", camera);
    archive.Reference("jmBtn", jmBtn);
    archive.Field("duration", duration);
    archive.Field("strength", strength);
    archive.Field("vibrato", vibrato);
    archive.Field("randomness", randomness);
}

} // namespace CoolFramework
