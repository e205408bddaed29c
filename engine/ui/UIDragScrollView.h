// UIDragScrollView: put on an item inside a scroll view so that dragging or wheeling
// over the item scrolls the view (found among the parents unless set).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

class UIScrollView;

class UIDragScrollView : public Behaviour, public UIEventHandler {
public:
    UIScrollView* ScrollView() const;
    void SetScrollView(UIScrollView* sv) { m_scrollView = sv; }

    void OnDrag(Vector2 delta) override;
    void OnScroll(float delta) override;

private:
    Ref<UIScrollView> m_scrollView;
};

} // namespace engine
