// Names of the map editor's messages (see MsgManager).
#pragma once

#include <cstdint>
#include <string>

namespace Map {

enum class MsgName : int32_t {
    RegionChange = 0,
    CreatePopEnd = 1,
    SavePopEnd = 2,
    CleanAllRegion = 3,
    CleanAllLand = 4,
    LandChange = 5,
    RegionPopEnd = 6,
    FixedPointSelect = 7,
    FixedPointClear = 8,
    AreaChange = 9,
    CleanAllArea = 10,
    CleanAllTreasure = 11,
    TreasureChange = 12,
    RegionPopDetailEnd = 13,
};

// The enumerator's name ("RegionChange"); the number for values outside the table.
std::string ToString(MsgName name);

} // namespace Map
