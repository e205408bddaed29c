// UIProgressBar: a value from 0 to 1 shown by its foreground widget — a filled sprite
// takes it as its fill amount, any other widget is sized to that share of the bar.
// onChange runs when the value changes; numberOfSteps > 1 snaps it to even steps.
//
//   auto* bar = go->AddComponent<engine::UIProgressBar>();
//   bar->SetForeground(fill); bar->SetValue(0.42f);
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UICallbacks.h"

namespace engine {

class GameObject;
class UIEventHandler;
class UIWidget;

class UIProgressBar : public Behaviour {
public:
    enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    FillDirection fillDirection = FillDirection::LeftToRight;
    int numberOfSteps = 0;
    UICallbacks<> onChange;

    float Value() const { return m_value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    UIWidget* Foreground() const { return m_foreground.Get(); }
    void SetForeground(UIWidget* w);
    // The widget whose rectangle is the bar's extent (the object's own, else the foreground).
    UIWidget* Background() const;
    void SetBackground(UIWidget* w) { m_background = w; }
    bool IsHorizontal() const {
        return fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
    }
    bool IsInverted() const {
        return fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom;
    }
    // Applies the value to the foreground (and thumb, for subclasses).
    virtual void ForceUpdate();

    void Start() override;
    void Fields(FieldArchive& archive) override;

protected:
    // Value under a screen point along the bar (0..1), from the background's rectangle.
    float ScreenToValue(Vector2 screen) const;
    // Presses and drags on a handle reach the handle's object; pass them on to `bar`
    // (this same component, seen as an event handler).
    void ForwardHandleEvents(GameObject* handle, UIEventHandler& bar);
    float m_value = 1;
    Ref<UIWidget> m_foreground;
    Ref<UIWidget> m_background;
    int m_fullWidth = -1, m_fullHeight = -1;
};

} // namespace engine
