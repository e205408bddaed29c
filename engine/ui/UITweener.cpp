/*
 * Moves a factor between 0 and 1 over time, shapes it with the easing method and hands the result
 * to OnUpdate. Update picks the frame time, Advance handles delay, speed and style, and Sample
 * does the easing. The enabled flag doubles as the playing state: Play sets it and a finished Once
 * tween clears it.
 */
#include "engine/ui/UITweener.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/Math.h"

#include <cmath>

namespace engine {

void UITweener::Play(bool forward) {
    const float a = std::fabs(m_amountPerDelta);
    m_amountPerDelta = forward ? a : -a;
    SetEnabled(true);
}

void UITweener::ResetToBeginning() {
    // The next Advance reads delay again, so a delay set after this call still counts.
    m_started = false;
    m_delayLeft = delay;
    m_factor = IsForward() ? 0.0f : 1.0f;
    Sample(m_factor, false);
}

void UITweener::Sample(float factor, bool isFinished) {
    float v = Mathf::Clamp01(factor);
    switch (method) {
    case Method::Linear:
        break;
    case Method::EaseIn:
        v = 1 - std::sin(0.5f * Mathf::PI * (1 - v));
        break;
    case Method::EaseOut:
        v = std::sin(0.5f * Mathf::PI * v);
        break;
    case Method::EaseInOut:
        v = v - std::sin(v * 2 * Mathf::PI) / (2 * Mathf::PI);
        break;
    }
    OnUpdate(v, isFinished);
}

void UITweener::Advance(float dt) {
    if (!m_started) {
        m_started = true;
        m_delayLeft = delay;
    }
    if (m_delayLeft > 0) {
        m_delayLeft -= dt;
        if (m_delayLeft > 0)
            return;
        // Time beyond the delay goes into the tween: 0.1 s left and a dt of 0.25 s advance it by
        // 0.15 s.
        dt = -m_delayLeft;
        m_delayLeft = 0;
    }
    const float speed = duration > 0 ? 1.0f / duration : 1000.0f;
    m_factor += (m_amountPerDelta >= 0 ? speed : -speed) * dt;
    if (style == Style::Loop) {
        if (m_factor > 1)
            m_factor -= std::floor(m_factor);
        else if (m_factor < 0)
            m_factor -= std::floor(m_factor);
    } else if (style == Style::PingPong) {
        if (m_factor > 1) {
            // An overshoot is reflected: 1.25 becomes 0.75 and the direction turns to reverse.
            m_factor = 1 - (m_factor - std::floor(m_factor));
            m_amountPerDelta = -std::fabs(m_amountPerDelta);
        } else if (m_factor < 0) {
            m_factor = -m_factor;
            m_factor -= std::floor(m_factor);
            m_amountPerDelta = std::fabs(m_amountPerDelta);
        }
    }
    const bool done = style == Style::Once && (duration == 0 || m_factor > 1 || m_factor < 0);
    if (!done) {
        Sample(m_factor, false);
        return;
    }
    m_factor = Mathf::Clamp01(m_factor);
    Sample(m_factor, true);
    // Disabled before the callback, so a handler that calls Play again leaves the tween running.
    SetEnabled(false);
    onFinished();
}

void UITweener::Update() {
    Engine* e = Engine::Current();
    if (!e)
        return;
    Advance(ignoreTimeScale ? e->UnscaledDeltaTime() : e->DeltaTime());
}

void UITweener::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("duration", duration);
    a.Field("delay", delay);
    a.Field("style", style);
    a.Field("method", method);
    a.Field("ignoreTimeScale", ignoreTimeScale);
}

} // namespace engine
