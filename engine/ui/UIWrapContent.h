// UIWrapContent: a recycling list. Its children are a few item objects laid out
// itemSize apart along the scroll view's direction; as the view scrolls, an item that
// leaves one end of the visible window moves to the other end and is re-initialised,
// so a list of any length needs only the items that fit. onInitializeItem receives the
// item, its wrap index (its place among the children) and its real index in the list
// (0, 1, 2 ... along the direction of scrolling; minIndex..maxIndex bound it when they
// differ). Subclasses may override UpdateItem to compute their own index.
//
//   wrap->itemSize = 80; wrap->minIndex = -99; wrap->maxIndex = 0;   // 100 rows downwards
//   wrap->onInitializeItem = [](GameObject* go, int wrap, int real) { Fill(go, -real); };
//   wrap->SortBasedOnScrollMovement();
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UICallbacks.h"

#include <vector>

namespace engine {

class GameObject;
class Transform;
class UIPanel;
class UIScrollView;

class UIWrapContent : public Behaviour {
public:
    int itemSize = 100;
    bool cullContent = true;
    int minIndex = 0, maxIndex = 0;
    UICallbacks<GameObject*, int, int> onInitializeItem;

    // Collects the children, sorts them by position, lays them out from the origin and wraps.
    void SortBasedOnScrollMovement();
    // Moves items that left the window to the other end.
    virtual void WrapContent();
    bool IsHorizontal() const;

    void Start() override;
    void LateUpdate() override;
    void Fields(FieldArchive& archive) override;

protected:
    virtual void UpdateItem(Transform* item, int index);
    void ResetChildPositions();
    std::vector<Transform*> m_children;
    Ref<UIScrollView> m_scrollView;
    Ref<UIPanel> m_panel;
    bool m_started = false;

private:
    bool FindScrollView();
};

} // namespace engine
