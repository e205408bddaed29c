/*
 * Turns presses and drags into slider values and places the thumb to match. Both handlers convert
 * the pointer's last event position instead of adding up deltas, so the value cannot drift from
 * the pointer. ForceUpdate places the thumb along the background's rectangle.
 */
#include "engine/ui/UISlider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIWidget.h"

namespace engine {

void UISlider::ForceUpdate() {
    UIProgressBar::ForceUpdate();
    Transform* thumb = m_thumb.Get();
    UIWidget* bg = Background();
    if (!thumb || !bg)
        return;
    const Rect r = bg->LocalRect();
    // Inverted, a value of 0.25 puts the thumb 0.75 of the way along.
    const float v = IsInverted() ? 1 - m_value : m_value;
    const Vector3 local = IsHorizontal() ? Vector3{r.x + r.width * v, r.y + r.height * 0.5f, 0}
                                         : Vector3{r.x + r.width * 0.5f, r.y + r.height * v, 0};
    thumb->SetPosition(bg->transform()->TransformPoint(local));
}

void UISlider::Start() {
    UIProgressBar::Start();
    ForwardHandleEvents(m_thumb.Get() ? m_thumb->gameObject() : nullptr, *this);
}

void UISlider::OnPress(bool pressed) {
    if (pressed)
        SetValue(ScreenToValue(UICamera::LastEventPosition()));
}

void UISlider::OnDrag(Vector2) {
    SetValue(ScreenToValue(UICamera::LastEventPosition()));
}

} // namespace engine
