/*
 * Scrolls content by moving the panel's object and shifting the panel's clip offset the opposite
 * way. Drags and wheel steps go through MoveRelative, then RestrictWithinBounds, then
 * UpdateScrollbars; that order lets the bars show the corrected position. A scroll bar works the
 * other way round: its onChange calls SetDragAmount with the values of both bars. The
 * m_updatingBars flag keeps the two directions from calling each other in a loop. Content and clip
 * region are compared in the panel object's local space, where a move shows up as a changed clip
 * offset.
 */
#include "engine/ui/UIScrollView.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UIWidget.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {
namespace {

// Grows bounds to cover the widget corners below go, in the local space of space. An inactive
// object drops its whole subtree, a disabled widget just itself. Widgets on the root object are
// left out, so a background or drag area there does not count as content.
void Accumulate(GameObject* go, const Transform* space, Rect& bounds, bool& any, bool isRoot) {
    if (!go->ActiveSelf())
        return;
    if (!isRoot)
        for (UIWidget* w : go->GetComponents<UIWidget>()) {
            if (!w->Enabled())
                continue;
            for (const Vector3& c : w->WorldCorners()) {
                const Vector3 p = space->InverseTransformPoint(c);
                // The first corner seeds the rectangle; growing from the zero rectangle instead
                // would always include the origin.
                if (!any) {
                    bounds = {p.x, p.y, 0, 0};
                    any = true;
                    continue;
                }
                const float x0 = std::min(bounds.xMin(), p.x), y0 = std::min(bounds.yMin(), p.y);
                const float x1 = std::max(bounds.xMax(), p.x), y1 = std::max(bounds.yMax(), p.y);
                bounds = {x0, y0, x1 - x0, y1 - y0};
            }
        }
    for (const auto& child : go->Children())
        Accumulate(child.get(), space, bounds, any, false);
}

} // namespace

UIPanel* UIScrollView::Panel() const {
    return gameObject() ? gameObject()->GetComponent<UIPanel>() : nullptr;
}

void UIScrollView::SetHorizontalScrollBar(UIProgressBar* bar) {
    m_horizontal = bar;
    BindBar(bar, true);
    UpdateScrollbars();
}

void UIScrollView::SetVerticalScrollBar(UIProgressBar* bar) {
    m_vertical = bar;
    BindBar(bar, false);
    UpdateScrollbars();
}

void UIScrollView::BindBar(UIProgressBar* bar, bool) {
    if (!bar)
        return;
    Ref<UIScrollView> self = this;
    // The key holds this view's instance ID, so the setters and Start() register under the same
    // name for a given bar, and two views sharing a bar use different ones.
    bar->onChange.AddOnce(fmt::format("UIScrollView {}", GetInstanceID()), [self] {
        UIScrollView* sv = self.Get();
        // While UpdateScrollbars() is writing the bars, their change reports come from this view
        // and must not move it again.
        if (!sv || sv->m_updatingBars)
            return;
        UIProgressBar* h = sv->m_horizontal.Get();
        UIProgressBar* v = sv->m_vertical.Get();
        sv->SetDragAmount(h ? h->Value() : 0, v ? v->Value() : 0);
    });
}

// Returns a zero rectangle at the origin when no enabled widget is found.
Rect UIScrollView::ContentBounds() const {
    Rect bounds{};
    bool any = false;
    Accumulate(gameObject(), transform(), bounds, any, true);
    return bounds;
}

void UIScrollView::MoveRelative(Vector3 relative) {
    UIPanel* panel = Panel();
    transform()->SetLocalPosition(transform()->LocalPosition() + relative);
    if (panel) {
        const Vector2 o = panel->ClipOffset();
        // Offsetting the clip region by the opposite amount keeps the window in place on screen
        // while the content slides under it, given an object with unit scale and no rotation.
        panel->SetClipOffset({o.x - relative.x, o.y - relative.y});
    }
}

void UIScrollView::SetDragAmount(float x, float y) {
    UIPanel* panel = Panel();
    if (!panel)
        return;
    const Rect content = ContentBounds();
    const Vector4 clip = panel->FinalClipRegion();
    const float vw = clip.z, vh = clip.w;
    const float clipLeft = clip.x - vw * 0.5f, clipTop = clip.y + vh * 0.5f;
    Vector3 move{};
    // An axis whose content fits in the window is not moved, nor is one that the movement setting
    // excludes.
    if (movement != Movement::Vertical && content.width > vw) {
        // Content 1000 wide from 0 in a window of 400 has 600 to scroll, so x = 0.5 wants 300 at
        // the left edge. With the window at 0 the move is -300, which raises the clip offset by
        // 300.
        const float desiredLeft = content.xMin() + (content.width - vw) * Mathf::Clamp01(x);
        move.x = clipLeft - desiredLeft;
    }
    if (movement != Movement::Horizontal && content.height > vh) {
        // Vertical amounts count from the top: 0 shows the content's top edge, 1 its bottom edge.
        const float desiredTop = content.yMax() - (content.height - vh) * Mathf::Clamp01(y);
        move.y = clipTop - desiredTop;
    }
    // Content moves opposite to the window over it.
    if (move.x != 0 || move.y != 0)
        MoveRelative(move);
    // Runs even without a move, so a bar set to a value the view cannot follow is put back.
    UpdateScrollbars();
}

void UIScrollView::RestrictWithinBounds() {
    UIPanel* panel = Panel();
    if (!panel || !restrictWithinPanel)
        return;
    const Rect content = ContentBounds();
    const Vector4 clip = panel->FinalClipRegion();
    const float cl = clip.x - clip.z * 0.5f, cr = clip.x + clip.z * 0.5f;
    const float cb = clip.y - clip.w * 0.5f, ct = clip.y + clip.w * 0.5f;
    Vector3 move{};
    if (content.width <= clip.z) {
        move.x = cl - content.xMin(); // pinned to the left edge
    } else {
        // Content larger than the window may leave a gap on one side at a time, hence the else. If
        // its left edge is at 20 and the window's at 0, the move is -20 and closes the gap.
        if (content.xMin() > cl)
            move.x = cl - content.xMin();
        else if (content.xMax() < cr)
            move.x = cr - content.xMax();
    }
    if (content.height <= clip.w) {
        move.y = ct - content.yMax(); // pinned to the top edge
    } else {
        if (content.yMax() < ct)
            move.y = ct - content.yMax();
        else if (content.yMin() > cb)
            move.y = cb - content.yMin();
    }
    // The corrections above were worked out for both axes, so the locked one is dropped here;
    // otherwise pinning could shift content sideways in a vertical list.
    if (movement == Movement::Vertical)
        move.x = 0;
    if (movement == Movement::Horizontal)
        move.y = 0;
    if (move.x != 0 || move.y != 0)
        MoveRelative(move);
}

void UIScrollView::UpdateScrollbars() {
    UIPanel* panel = Panel();
    if (!panel || m_updatingBars)
        return;
    // Set before the first SetValue(), whose onChange would otherwise come back through
    // SetDragAmount() halfway through the update.
    m_updatingBars = true;
    const Rect content = ContentBounds();
    const Vector4 clip = panel->FinalClipRegion();
    const float clipLeft = clip.x - clip.z * 0.5f, clipTop = clip.y + clip.w * 0.5f;
    if (UIProgressBar* h = m_horizontal.Get()) {
        const float overflow = content.width - clip.z;
        // The inverse of SetDragAmount(): with content 1000 from 0, a window of 400 and its left
        // edge at 300, the value is 300 / 600 = 0.5 and the bar size 400 / 1000 = 0.4. Content
        // that fits gives value 0, which also avoids dividing by zero.
        h->SetValue(overflow > 0 ? Mathf::Clamp01((clipLeft - content.xMin()) / overflow) : 0);
        if (auto* sb = dynamic_cast<UIScrollBar*>(h))
            sb->SetBarSize(content.width > 0 ? Mathf::Clamp01(clip.z / content.width) : 1);
    }
    if (UIProgressBar* v = m_vertical.Get()) {
        const float overflow = content.height - clip.w;
        v->SetValue(overflow > 0 ? Mathf::Clamp01((content.yMax() - clipTop) / overflow) : 0);
        if (auto* sb = dynamic_cast<UIScrollBar*>(v))
            sb->SetBarSize(content.height > 0 ? Mathf::Clamp01(clip.w / content.height) : 1);
    }
    m_updatingBars = false;
}

void UIScrollView::Drag(Vector2 pixels) {
    UICamera* ui = UICamera::FindCameraForLayer(gameObject()->Layer());
    if (!ui)
        ui = UICamera::Current();
    Camera* cam = ui ? ui->GetCamera() : nullptr;
    Transform* parent = transform()->Parent();
    if (!cam || !parent)
        return;
    const Vector2 at = UICamera::LastEventPosition();
    // The previous and current pointer positions are both converted to the parent's space, where
    // the local position lives, so the content follows the pointer at whatever scale the canvas
    // has.
    const Vector3 a =
        parent->InverseTransformPoint(cam->ScreenToWorldPoint({at.x - pixels.x, at.y - pixels.y, 0}));
    const Vector3 b = parent->InverseTransformPoint(cam->ScreenToWorldPoint({at.x, at.y, 0}));
    Vector3 move{b.x - a.x, b.y - a.y, 0};
    if (movement == Movement::Vertical)
        move.x = 0;
    if (movement == Movement::Horizontal)
        move.y = 0;
    MoveRelative(move);
    RestrictWithinBounds();
    UpdateScrollbars();
}

void UIScrollView::Scroll(float delta) {
    Vector3 move{};
    // A positive delta moves content right or down, back towards its start. Any movement other
    // than Horizontal scrolls vertically.
    if (movement == Movement::Horizontal)
        move.x = delta * scrollWheelFactor;
    else
        move.y = -delta * scrollWheelFactor;
    MoveRelative(move);
    RestrictWithinBounds();
    UpdateScrollbars();
}

void UIScrollView::Start() {
    // Bars restored by Fields() have not passed through the setters, so they are bound here.
    BindBar(m_horizontal.Get(), true);
    BindBar(m_vertical.Get(), false);
    UpdateScrollbars();
}

void UIScrollView::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("movement", movement);
    a.Field("restrictWithinPanel", restrictWithinPanel);
    a.Field("scrollWheelFactor", scrollWheelFactor);
    a.Reference("horizontalScrollBar", m_horizontal);
    a.Reference("verticalScrollBar", m_vertical);
}

} // namespace engine
