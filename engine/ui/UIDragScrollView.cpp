/*
 * Forwards drag and wheel events to a scroll view, looked up anew for each event.
 */
#include "engine/ui/UIDragScrollView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UIScrollView.h"

namespace engine {

UIScrollView* UIDragScrollView::ScrollView() const {
    if (UIScrollView* sv = m_scrollView.Get())
        return sv;
    // Not stored, so moving the item under another view takes effect at the next event.
    return gameObject() ? gameObject()->GetComponentInParent<UIScrollView>() : nullptr;
}

void UIDragScrollView::OnDrag(Vector2 delta) {
    if (UIScrollView* sv = ScrollView())
        sv->Drag(delta);
}

void UIDragScrollView::OnScroll(float delta) {
    if (UIScrollView* sv = ScrollView())
        sv->Scroll(delta);
}

} // namespace engine
