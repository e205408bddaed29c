/*
 * Measures the widgets of each child, then places the children in a grid. Reposition makes two
 * passes, because a column's width and a row's height depend on all their cells and must be known
 * before anything is placed. Start lays out once, and Update does so again when repositionNow is
 * set.
 */
#include "engine/ui/UITable.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIWidget.h"

#include <algorithm>

namespace engine {
namespace {

// Bounds of a child's widgets in the child's own space.
Rect ChildBounds(Transform* t) {
    bool any = false;
    Rect r{};
    const auto widgets = t->gameObject()->GetComponentsInChildren<UIWidget>(false);
    for (UIWidget* w : widgets) {
        for (const Vector3& c : w->WorldCorners()) {
            const Vector3 p = t->InverseTransformPoint(c);
            // The first corner starts the rectangle; growing from the zero rectangle would wrongly
            // include the child's origin. A child without widgets keeps zero size.
            if (!any) {
                r = {p.x, p.y, 0, 0};
                any = true;
                continue;
            }
            const float x0 = std::min(r.xMin(), p.x), y0 = std::min(r.yMin(), p.y);
            const float x1 = std::max(r.xMax(), p.x), y1 = std::max(r.yMax(), p.y);
            r = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    return r;
}

} // namespace

std::vector<Transform*> UITable::GetChildList() const {
    std::vector<Transform*> out;
    for (int i = 0; i < transform()->ChildCount(); ++i) {
        Transform* t = transform()->GetChild(i);
        if (!hideInactive || t->gameObject()->ActiveSelf())
            out.push_back(t);
    }
    return out;
}

void UITable::Reposition() {
    // Cleared first, so a request made by an onReposition handler survives until the next Update.
    repositionNow = false;
    const auto children = GetChildList();
    const size_t n = children.size();
    // At least one column, so the divisions below hold for an empty table.
    const size_t cols = columns > 0 ? static_cast<size_t>(columns) : std::max<size_t>(n, 1);
    std::vector<Rect> bounds(n);
    for (size_t i = 0; i < n; ++i)
        bounds[i] = ChildBounds(children[i]);
    // Rounds up: 7 children in 3 columns need 3 rows.
    std::vector<float> colWidth(cols, 0), rowHeight((n + cols - 1) / cols, 0);
    for (size_t i = 0; i < n; ++i) {
        colWidth[i % cols] = std::max(colWidth[i % cols], bounds[i].width);
        rowHeight[i / cols] = std::max(rowHeight[i / cols], bounds[i].height);
    }
    float y = 0;
    for (size_t row = 0; row < rowHeight.size(); ++row) {
        float x = 0;
        for (size_t col = 0; col < cols; ++col) {
            const size_t i = row * cols + col;
            if (i >= n)
                break;
            // Align each child's top-left to the cell's top-left.
            const Vector3 p = children[i]->LocalPosition();
            // A child whose bounds start at x -50, with padding 5, goes to x 55 in the first
            // column, so its left edge lands at 5. Depth is kept.
            children[i]->SetLocalPosition(
                {x - bounds[i].xMin() + padding.x, y - bounds[i].yMax() - padding.y, p.z});
            // Padding applies on both sides of a cell, so neighbours are two paddings apart.
            x += colWidth[col] + padding.x * 2;
        }
        y -= rowHeight[row] + padding.y * 2;
    }
    onReposition();
}

void UITable::Start() {
    Reposition();
}

void UITable::Update() {
    if (repositionNow)
        Reposition();
}

void UITable::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("columns", columns);
    a.Field("padding", padding);
    a.Field("hideInactive", hideInactive);
}

} // namespace engine
