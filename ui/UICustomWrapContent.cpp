/*
 * Extends the toolkit's list at start, item update and field archiving; each override calls its
 * base first.
 */
#include "ui/UICustomWrapContent.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"

#include <cmath>

namespace CoolFramework {

int UICustomWrapContent::RealIndex(engine::Vector3 p, float width, float height, int cols) {
    // floor, unlike truncation, keeps cells below zero apart: with height 100 and 4 columns, y =
    // -150 and x = 0 give row -2 and index 8.
    const int row = static_cast<int>(std::floor(p.y / height));
    const int col = static_cast<int>(std::floor(p.x / width));
    return -(cols * row + col);
}

void UICustomWrapContent::Start() {
    UIWrapContent::Start();
    // The default of -1 leaves the toolkit's own itemSize in place.
    if (mItemSize > 0)
        itemSize = mItemSize;
}

void UICustomWrapContent::UpdateItem(engine::Transform* item, int index) {
    UIWrapContent::UpdateItem(item, index);
    if (mOnInitializeItem)
        mOnInitializeItem(item->gameObject(), index,
                          RealIndex(item->LocalPosition(), itemWidth, itemHeight, itemColNum));
}

void UICustomWrapContent::Fields(engine::FieldArchive& archive) {
    UIWrapContent::Fields(archive);
    archive.Field("itemWidth", itemWidth);
    archive.Field("itemHeight", itemHeight);
    archive.Field("itemColNum", itemColNum);
    archive.Field("itemRowNum", itemRowNum);
    archive.Field("mItemSize", mItemSize);
}

} // namespace CoolFramework
