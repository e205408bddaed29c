/*
 * Holds a value from 0 to 1, optionally snapped to steps, and shows it through the foreground
 * widget. Setting a value goes through SetValueWithoutNotify(), which clamps, snaps, stores and
 * then calls the virtual ForceUpdate(); SetValue() adds the change callback. ScreenToValue() goes
 * the other way, from a screen point to a value, and ForwardHandleEvents() passes a separate
 * handle's presses and drags to the bar.
 */
#include "engine/ui/UIProgressBar.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWidget.h"

#include <cmath>

namespace engine {

void UIProgressBar::SetForeground(UIWidget* w) {
    m_foreground = w;
    // The widget's size at this moment becomes the size for value 1, so pass it in at full length.
    // With null, -1 makes ForceUpdate() measure later.
    m_fullWidth = w ? w->Width() : -1;
    m_fullHeight = w ? w->Height() : -1;
    ForceUpdate();
}

UIWidget* UIProgressBar::Background() const {
    if (UIWidget* b = m_background.Get())
        return b;
    if (auto* own = gameObject()->GetComponent<UIWidget>())
        return own;
    return m_foreground.Get();
}

void UIProgressBar::SetValueWithoutNotify(float v) {
    v = Mathf::Clamp01(v);
    // Five steps lie 0.25 apart: 0.42 * 4 = 1.68 rounds to 2 and gives 0.5. A single step would
    // divide by zero, hence the test for more than one.
    if (numberOfSteps > 1)
        v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    m_value = v;
    ForceUpdate();
}

void UIProgressBar::SetValue(float v) {
    const float before = m_value;
    SetValueWithoutNotify(v);
    // Compared after snapping, so movement within one step does not run onChange.
    if (m_value == before)
        return;
    onChange();
}

void UIProgressBar::ForceUpdate() {
    UIWidget* fg = m_foreground.Get();
    if (!fg)
        return;
    // A filled sprite keeps its dimensions; only its fill changes.
    if (auto* sprite = dynamic_cast<UISprite*>(fg); sprite && sprite->GetType() == UISprite::Type::Filled) {
        sprite->SetFillDirection(IsHorizontal() ? UISprite::FillDirection::Horizontal
                                                : UISprite::FillDirection::Vertical);
        sprite->SetInvert(IsInverted());
        sprite->SetFillAmount(m_value);
        return;
    }
    // Must be measured before the first resize, or a shortened foreground would be taken as the
    // full size.
    if (m_fullWidth < 0) {
        m_fullWidth = fg->Width();
        m_fullHeight = fg->Height();
    }
    if (IsHorizontal())
        fg->SetDimensions(static_cast<int>(std::lround(static_cast<float>(m_fullWidth) * m_value)),
                          m_fullHeight);
    else
        fg->SetDimensions(m_fullWidth,
                          static_cast<int>(std::lround(static_cast<float>(m_fullHeight) * m_value)));
}

float UIProgressBar::ScreenToValue(Vector2 screen) const {
    UIWidget* bg = Background();
    UICamera* ui = bg ? UICamera::FindCameraForLayer(bg->gameObject()->Layer()) : nullptr;
    if (!ui)
        ui = UICamera::Current();
    Camera* cam = ui ? ui->GetCamera() : nullptr;
    // Without a rectangle or camera the current value is returned, so the bar stays put.
    if (!bg || !cam)
        return m_value;
    const Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    const Vector3 local = bg->transform()->InverseTransformPoint(world);
    const Rect r = bg->LocalRect();
    // With a left edge of -100 and a width of 200, local x 50 gives 0.75, or 0.25 when inverted.
    // An empty rectangle gives 0 before inversion.
    float v = IsHorizontal() ? (r.width > 0 ? (local.x - r.x) / r.width : 0)
                             : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    if (IsInverted())
        v = 1 - v;
    return Mathf::Clamp01(v);
}

void UIProgressBar::ForwardHandleEvents(GameObject* handle, UIEventHandler& bar) {
    // The bar's own object needs no forwarding; adding it would handle each event twice.
    if (!handle || handle == gameObject())
        return;
    auto* l = UIEventListener::Get(handle);
    Ref<UIProgressBar> self = this;
    UIEventHandler* target = &bar;
    l->onPress.Add([self, target](GameObject*, bool down) {
        // target is a plain pointer to this same component, so the check on self guards it as
        // well.
        if (self)
            target->OnPress(down);
    });
    l->onDrag.Add([self, target](GameObject*, Vector2 d) {
        if (self)
            target->OnDrag(d);
    });
}

void UIProgressBar::Start() {
    ForceUpdate();
}

void UIProgressBar::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("value", m_value);
    a.Field("fillDirection", fillDirection);
    a.Field("numberOfSteps", numberOfSteps);
    a.Reference("foreground", m_foreground);
}

} // namespace engine
