// SavePop: asks for the map id (and a second id kept in memory only) before a map is
// saved for the first time (window layer Pop). OK sends SavePopEnd with both ids.
#pragma once

#include "map/editor/TwoNumberPop.h"

namespace Map {

class SavePop : public TwoNumberPop {
public:
    // An empty or negative map id is shown as "请输入地图ID"; text that is not a number
    // keeps the popup open silently. Returns whether SavePopEnd was sent.
    bool OnSureClicked() override;
};

} // namespace Map
