// UIButton: a clickable object. Its target widget (the widget of the same object unless
// set) is tinted for hover, press and disabled states — a multiplier on top of the
// widget's own colour, so code may recolour the widget freely; onClick runs on release
// over the button.
//
//   auto* button = go->AddComponent<engine::UIButton>();
//   button->onClick = [] { engine::Log::Info("clicked"); };
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UICallbacks.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

class UIWidget;

class UIButton : public Behaviour, public UIEventHandler {
public:
    UICallbacks<> onClick;

    bool IsEnabled() const { return m_isEnabled; }
    void SetIsEnabled(bool enabled);
    // The widget tinted by state; the object's own widget when unset.
    UIWidget* TweenTarget() const;
    void SetTweenTarget(UIWidget* w);
    Color hover{0.88f, 0.88f, 0.88f, 1};
    Color pressed{0.72f, 0.72f, 0.72f, 1};
    Color disabledColor{0.5f, 0.5f, 0.5f, 1};

    void OnEnable() override;
    void OnDisable() override;
    void OnClick() override;
    void OnPress(bool isPressed) override;
    void OnHover(bool over) override;
    bool WantsEvents() const override { return m_isEnabled; }

private:
    void UpdateColor();
    Ref<UIWidget> m_target;
    bool m_isEnabled = true, m_pressed = false, m_hovered = false;
};

} // namespace engine
