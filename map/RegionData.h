// RegionData: refresh settings of one region — how many random contents of each kind
// it refreshes, and the candidates for each kind.
//
// Keys of both tables are the random-content kind as decimal text ("0" to "6", an index
// into MapDataManager::RandomTouchDescribe). Each candidate is the id text, "_" and the
// probability text, both as typed in the region popup.
#pragma once

#include "map/OrderedDictionary.h"

#include <string>
#include <vector>

namespace Map {

struct RegionData {
    OrderedDictionary<int> RefreshCount;
    OrderedDictionary<std::vector<std::string>> RefreshProbability;

    bool operator==(const RegionData&) const = default;
};

// Region settings by region number as decimal text ("1", "2", ...). The key is kept as
// written: "01" and "1" are two regions.
using RegionDataTable = OrderedDictionary<RegionData>;

} // namespace Map
