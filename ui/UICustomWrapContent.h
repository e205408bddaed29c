// UICustomWrapContent: the toolkit's recycling list for grids, reporting each item's real
// index from its position: -(itemColNum * floor(y / itemHeight) + floor(x / itemWidth)).
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UIWrapContent.h"

#include <functional>

namespace CoolFramework {

class UICustomWrapContent : public engine::UIWrapContent {
public:
    std::function<void(engine::GameObject* item, int wrapIndex, int realIndex)> mOnInitializeItem;
    float itemWidth = 1;
    float itemHeight = 1;
    int itemColNum = 1;
    int itemRowNum = 1;
    int mItemSize = -1;

    static int RealIndex(engine::Vector3 localPosition, float itemWidth, float itemHeight, int itemColNum);

    void Start() override;
    void Fields(engine::FieldArchive& archive) override;

protected:
    void UpdateItem(engine::Transform* item, int index) override;
};

} // namespace CoolFramework
