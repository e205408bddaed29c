// UIScrollView: content under a clipping panel that the user drags (or wheels) to
// scroll. Moving shifts the panel's object one way and its clip offset the other, so
// the visible window stays put. Bound scroll bars show the position and move it.
// Children forward their drags with UIDragScrollView.
//
//   auto* sv = listGo->AddComponent<engine::UIScrollView>();   // needs a clipping UIPanel
//   sv->movement = engine::UIScrollView::Movement::Vertical;
//   sv->SetVerticalScrollBar(bar); sv->ResetPosition();
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

class UIPanel;
class UIProgressBar;

class UIScrollView : public Behaviour, public UIEventHandler {
public:
    enum class Movement { Horizontal, Vertical, Unrestricted };

    Movement movement = Movement::Vertical;
    bool restrictWithinPanel = true;
    // UI units per wheel step.
    float scrollWheelFactor = 40;

    UIPanel* Panel() const;
    UIProgressBar* HorizontalScrollBar() const { return m_horizontal.Get(); }
    UIProgressBar* VerticalScrollBar() const { return m_vertical.Get(); }
    void SetHorizontalScrollBar(UIProgressBar* bar);
    void SetVerticalScrollBar(UIProgressBar* bar);

    // Bounds of the content in the panel's local space (x, y = bottom-left).
    Rect ContentBounds() const;
    // Moves the content by a local offset (clip offset follows).
    void MoveRelative(Vector3 relative);
    // Scrolls so that x (0 left .. 1 right) and y (0 top .. 1 bottom) of the overflow show.
    void SetDragAmount(float x, float y);
    void ResetPosition() { SetDragAmount(0, 0); }
    // Keeps the content inside the clip region (when restrictWithinPanel).
    void RestrictWithinBounds();
    void UpdateScrollbars();
    // Drag by a pointer delta in screen pixels (what OnDrag does).
    void Drag(Vector2 pixels);
    void Scroll(float delta);

    void Start() override;
    void OnDrag(Vector2 delta) override { Drag(delta); }
    void OnScroll(float delta) override { Scroll(delta); }
    void Fields(FieldArchive& archive) override;

private:
    void BindBar(UIProgressBar* bar, bool horizontal);
    Ref<UIProgressBar> m_horizontal, m_vertical;
    bool m_updatingBars = false;
};

} // namespace engine
