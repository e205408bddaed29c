/*
 * Places a transform's children in cells: GetChildList picks and orders them, Reposition writes
 * their local positions and then runs onReposition. Start arranges once, and afterwards Update
 * arranges only when repositionNow was set, so several changes in a frame cost one pass.
 */
#include "engine/ui/UIGrid.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

std::vector<Transform*> UIGrid::GetChildList() const {
    std::vector<Transform*> out;
    for (int i = 0; i < transform()->ChildCount(); ++i) {
        Transform* t = transform()->GetChild(i);
        if (!hideInactive || t->gameObject()->ActiveSelf())
            out.push_back(t);
    }
    // Stable, so children with equal names keep their hierarchy order.
    if (sorting == Sorting::Alphabetic)
        std::stable_sort(out.begin(), out.end(),
                         [](Transform* a, Transform* b) { return a->Name() < b->Name(); });
    return out;
}

void UIGrid::Reposition() {
    // Cleared first, so an onReposition handler can set it again for the next Update.
    repositionNow = false;
    int x = 0, y = 0;
    for (Transform* t : GetChildList()) {
        const Vector3 p = t->LocalPosition();
        const Vector3 pos =
            arrangement == Arrangement::Horizontal
                ? Vector3{cellWidth * static_cast<float>(x), -cellHeight * static_cast<float>(y), p.z}
                : Vector3{cellWidth * static_cast<float>(y), -cellHeight * static_cast<float>(x), p.z};
        t->SetLocalPosition(pos);
        // x counts along a line and y counts lines, in both arrangements. With maxPerLine 4, the
        // sixth child gets x = 1, y = 1.
        if (++x >= maxPerLine && maxPerLine > 0) {
            x = 0;
            ++y;
        }
    }
    onReposition();
}

void UIGrid::Start() {
    Reposition();
}

void UIGrid::Update() {
    if (repositionNow)
        Reposition();
}

void UIGrid::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("arrangement", arrangement);
    a.Field("sorting", sorting);
    a.Field("cellWidth", cellWidth);
    a.Field("cellHeight", cellHeight);
    a.Field("maxPerLine", maxPerLine);
    a.Field("hideInactive", hideInactive);
}

} // namespace engine
