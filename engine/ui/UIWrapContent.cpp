/*
 * Places its children on a grid of itemSize steps and, in LateUpdate, shifts those too far from
 * the clip centre by the length of the whole set. Start finds the panel and scroll view, records
 * and sorts the children, lays them out and wraps once; later wrapping reuses that recorded list.
 * UpdateItem follows each move and turns the new position into the real index passed to
 * onInitializeItem. Children added later take part after another SortBasedOnScrollMovement call.
 */
#include "engine/ui/UIWrapContent.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Looks up both ancestors and keeps what it finds. Only the panel is required; without a scroll
// view IsHorizontal returns false and the list runs vertically.
bool UIWrapContent::FindScrollView() {
    if (!m_scrollView)
        m_scrollView = gameObject()->GetComponentInParent<UIScrollView>();
    if (!m_panel)
        m_panel = gameObject()->GetComponentInParent<UIPanel>();
    return m_panel.Get() != nullptr;
}

bool UIWrapContent::IsHorizontal() const {
    UIScrollView* sv = m_scrollView.Get();
    return sv && sv->movement == UIScrollView::Movement::Horizontal;
}

void UIWrapContent::SortBasedOnScrollMovement() {
    if (!FindScrollView())
        return;
    m_children.clear();
    for (int i = 0; i < transform()->ChildCount(); ++i)
        m_children.push_back(transform()->GetChild(i));
    const bool horizontal = IsHorizontal();
    // Vertical lists sort by falling y, so the topmost child comes first; children at equal
    // positions keep their hierarchy order.
    std::stable_sort(m_children.begin(), m_children.end(), [horizontal](Transform* a, Transform* b) {
        return horizontal ? a->LocalPosition().x < b->LocalPosition().x
                          : a->LocalPosition().y > b->LocalPosition().y;
    });
    ResetChildPositions();
}

void UIWrapContent::ResetChildPositions() {
    const bool horizontal = IsHorizontal();
    for (size_t i = 0; i < m_children.size(); ++i) {
        Transform* t = m_children[i];
        const float d = static_cast<float>(i) * static_cast<float>(itemSize);
        t->SetLocalPosition(horizontal ? Vector3{d, 0, 0} : Vector3{0, -d, 0});
        UpdateItem(t, static_cast<int>(i));
    }
    WrapContent();
}

void UIWrapContent::UpdateItem(Transform* item, int index) {
    const Vector3 p = item->LocalPosition();
    // With itemSize 80 a child at y = -160 gets real index -2, so rows count downwards as 0, -1,
    // -2. Rounding absorbs small float errors, and the minimum of 1 prevents a division by zero.
    const float size = static_cast<float>(std::max(itemSize, 1));
    const int realIndex = IsHorizontal() ? static_cast<int>(std::lround(p.x / size))
                                         : static_cast<int>(std::lround(p.y / size));
    onInitializeItem(item->gameObject(), index, realIndex);
}

void UIWrapContent::WrapContent() {
    UIPanel* panel = m_panel.Get();
    if (!panel || m_children.empty() || itemSize <= 0)
        return;
    // Half the length of all items: five items of 80 give 200, so an item more than 200 from the
    // centre moves by 400 to the opposite end.
    const float extents = static_cast<float>(itemSize) * static_cast<float>(m_children.size()) * 0.5f;
    // Centre of the visible window in this object's space.
    const Vector4 clip = panel->FinalClipRegion();
    const Vector3 worldCenter = panel->transform()->TransformPoint({clip.x, clip.y, 0});
    const Vector3 center = transform()->InverseTransformPoint(worldCenter);
    const Vector3 worldHalf =
        panel->transform()->TransformPoint({clip.x + clip.z * 0.5f, clip.y + clip.w * 0.5f, 0});
    const Vector3 half = transform()->InverseTransformPoint(worldHalf) - center;
    const bool horizontal = IsHorizontal();
    const bool limited = minIndex != maxIndex;
    const float size = static_cast<float>(itemSize);
    for (size_t i = 0; i < m_children.size(); ++i) {
        Transform* t = m_children[i];
        Vector3 p = t->LocalPosition();
        float distance = horizontal ? p.x - center.x : p.y - center.y;
        bool moved = false;
        if (distance < -extents) {
            const Vector3 np =
                horizontal ? Vector3{p.x + extents * 2, p.y, p.z} : Vector3{p.x, p.y + extents * 2, p.z};
            const int real = horizontal ? static_cast<int>(std::lround(np.x / size))
                                        : static_cast<int>(std::lround(np.y / size));
            // With minIndex -99 and maxIndex 0, a row that would land at y = 80 with itemSize 80
            // gets index 1 and stays where it is.
            if (!limited || (real >= minIndex && real <= maxIndex)) {
                t->SetLocalPosition(np);
                moved = true;
            }
        } else if (distance > extents) {
            const Vector3 np =
                horizontal ? Vector3{p.x - extents * 2, p.y, p.z} : Vector3{p.x, p.y - extents * 2, p.z};
            const int real = horizontal ? static_cast<int>(std::lround(np.x / size))
                                        : static_cast<int>(std::lround(np.y / size));
            if (!limited || (real >= minIndex && real <= maxIndex)) {
                t->SetLocalPosition(np);
                moved = true;
            }
        }
        if (moved)
            UpdateItem(t, static_cast<int>(i));
        if (cullContent) {
            p = t->LocalPosition();
            distance = horizontal ? p.x - center.x : p.y - center.y;
            const float window = horizontal ? std::fabs(half.x) : std::fabs(half.y);
            // One item size of margin: with a half window of 150 and items of 80, items positioned
            // within 230 of the centre stay active.
            const bool visible = std::fabs(distance) <= window + size;
            if (t->gameObject()->ActiveSelf() != visible)
                t->gameObject()->SetActive(visible);
        }
    }
}

void UIWrapContent::Start() {
    SortBasedOnScrollMovement();
    m_started = true;
}

void UIWrapContent::LateUpdate() {
    if (m_started)
        WrapContent();
}

void UIWrapContent::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("itemSize", itemSize);
    a.Field("cullContent", cullContent);
    a.Field("minIndex", minIndex);
    a.Field("maxIndex", maxIndex);
}

} // namespace engine
