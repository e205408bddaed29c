/*
 * Draws a progress bar's value as the position of a handle and turns presses and drags into new
 * values. Pointer events on the track arrive directly, those on the handle through the forwarding
 * set up in Start(), and both end in SetValue(), which calls ForceUpdate() to place the handle.
 */
#include "engine/ui/UIScrollBar.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIWidget.h"

#include <cmath>

namespace engine {

void UIScrollBar::SetBarSize(float s) {
    m_barSize = Mathf::Clamp01(s);
    ForceUpdate();
}

void UIScrollBar::ForceUpdate() {
    UIWidget* fg = m_foreground.Get();
    UIWidget* bg = Background();
    // Background() falls back to the foreground, and a handle cannot slide along itself.
    if (!fg || !bg || fg == bg)
        return;
    const Rect r = bg->LocalRect();
    const float v = IsInverted() ? 1 - m_value : m_value;
    if (IsHorizontal()) {
        const float w = std::max(r.width * m_barSize, 1.0f);
        fg->SetDimensions(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(r.height)));
        // The handle travels only the track left over: 400 wide with size 0.25 gives a handle of
        // 100, and value 0.5 puts its left edge 150 in.
        const float left = r.x + (r.width - w) * v;
        const Vector2 p = fg->Pivot();
        fg->transform()->SetPosition(
            bg->transform()->TransformPoint({left + w * p.x, r.y + r.height * p.y, 0}));
    } else {
        const float h = std::max(r.height * m_barSize, 1.0f);
        fg->SetDimensions(static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(h)));
        // Value 0 is the top of a vertical bar, as a list scrolled to its start.
        const float top = r.yMax() - (r.height - h) * v;
        const Vector2 p = fg->Pivot();
        fg->transform()->SetPosition(
            bg->transform()->TransformPoint({r.x + r.width * p.x, top - h + h * p.y, 0}));
    }
}

void UIScrollBar::Start() {
    UIProgressBar::Start();
    ForwardHandleEvents(m_foreground.Get() ? m_foreground->gameObject() : nullptr, *this);
}

void UIScrollBar::OnPress(bool pressed) {
    if (!pressed)
        return;
    float v = ScreenToValue(UICamera::LastEventPosition());
    // ScreenToValue() measures upwards from the bottom, while a vertical bar starts at the top, so
    // 0.9 of the way up becomes 0.1.
    if (!IsHorizontal())
        v = 1 - v;
    SetValue(v);
}

void UIScrollBar::OnDrag(Vector2) {
    // Uses the pointer's position rather than the drag delta, so rounding errors cannot add up.
    float v = ScreenToValue(UICamera::LastEventPosition());
    if (!IsHorizontal())
        v = 1 - v;
    SetValue(v);
}

} // namespace engine
