// UITweener: animates a value from `from` to `to` over `duration` seconds of game time
// (unscaled when ignoreTimeScale). PlayForward / PlayReverse start it, ResetToBeginning
// puts it back at the start of the current direction; onFinished runs when a Once tween
// ends (AddOnce keeps a handler from being added twice). Subclasses apply the factor.
//
//   auto* tp = go->AddComponent<engine::TweenPosition>();
//   tp->from = {0, 0, 0}; tp->to = {0, 100, 0}; tp->duration = 0.5f;
//   tp->ResetToBeginning(); tp->PlayForward();
//   tp->onFinished.AddOnce("close", [] { ... });
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UICallbacks.h"

namespace engine {

class UITweener : public Behaviour {
public:
    enum class Style { Once, Loop, PingPong };
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut };

    float duration = 1;
    float delay = 0;
    Style style = Style::Once;
    Method method = Method::Linear;
    bool ignoreTimeScale = true;
    UICallbacks<> onFinished;

    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    void ResetToBeginning();
    // Jumps to a factor (0..1) and applies it.
    void Sample(float factor, bool isFinished);
    float TweenFactor() const { return m_factor; }
    bool IsForward() const { return m_amountPerDelta >= 0; }
    bool IsPlaying() const { return Enabled(); }
    // Advances by dt seconds (what Update does with the frame time).
    void Advance(float dt);

    void Update() override;
    void Fields(FieldArchive& archive) override;

protected:
    virtual void OnUpdate(float factor, bool isFinished) = 0;

private:
    float m_factor = 0;
    float m_amountPerDelta = 1; // sign = direction
    float m_delayLeft = 0;
    bool m_started = false;
};

} // namespace engine
