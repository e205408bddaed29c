// AddWallPop: the row and column counts popup (window layer Pop). OK stores both counts
// in the editor state; an empty or negative count is shown as "请输入宽高数量", text that
// is not a number keeps the popup open silently. No button of the editor opens it.
#pragma once

#include "map/editor/TwoNumberPop.h"

namespace Map {

class AddWallPop : public TwoNumberPop {
public:
    bool OnSureClicked() override;
};

} // namespace Map
