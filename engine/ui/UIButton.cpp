/*
 * Pointer events and the enabled setting update state flags, from which UpdateColor picks one tint
 * for the target widget.
 */
#include "engine/ui/UIButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UIWidget.h"

namespace engine {

void UIButton::SetIsEnabled(bool enabled) {
    m_isEnabled = enabled;
    if (!enabled)
        m_pressed = m_hovered = false;
    UpdateColor();
}

UIWidget* UIButton::TweenTarget() const {
    if (UIWidget* w = m_target.Get())
        return w;
    return gameObject() ? gameObject()->GetComponent<UIWidget>() : nullptr;
}

void UIButton::SetTweenTarget(UIWidget* w) {
    // The old target goes back to white first, or it would keep its last state tint; a null w
    // falls back to the object's own widget.
    if (UIWidget* old = TweenTarget())
        old->SetTint(Color::White());
    m_target = w;
    UpdateColor();
}

void UIButton::OnEnable() {
    UpdateColor();
}

void UIButton::OnDisable() {
    // Clearing both flags keeps a stale hover or press from tinting the widget when OnEnable runs
    // again.
    m_pressed = m_hovered = false;
    if (UIWidget* w = TweenTarget())
        w->SetTint(Color::White());
}

void UIButton::OnClick() {
    if (!m_isEnabled || !IsActiveAndEnabled())
        return;
    onClick();
}

void UIButton::OnPress(bool isPressed) {
    m_pressed = isPressed && m_isEnabled;
    UpdateColor();
}

void UIButton::OnHover(bool over) {
    m_hovered = over && m_isEnabled;
    UpdateColor();
}

void UIButton::UpdateColor() {
    UIWidget* w = TweenTarget();
    if (!w)
        return;
    // The first match wins: disabled, then pressed, then hovered, so a pressed button under the
    // pointer shows the pressed colour.
    if (!m_isEnabled)
        w->SetTint(disabledColor);
    else if (m_pressed)
        w->SetTint(pressed);
    else if (m_hovered)
        w->SetTint(hover);
    else
        w->SetTint(Color::White());
}

} // namespace engine
