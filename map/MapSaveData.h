// MapSaveData: the map as its file holds it — cell size, one cell string per cell and
// the region table — and its JSON text.
//
//   {"GridWidth":60,"GridHeight":30,"GridDataList":["____0_0","7____1_0"],
//    "RegionDataDictionary":{"7":{"RefreshCount":{"0":3},"RefreshProbability":{"0":["1001_50"]}}}}
//
// ToJson writes the members in this order on one line, with every character outside
// printable ASCII as \u escapes of its UTF-16 code units. FromJson takes the members in
// any order and with any whitespace; a missing member keeps its empty default.
#pragma once

#include "map/RegionData.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Map {

struct MapData;

struct MapSaveData {
    int GridWidth = 0;
    int GridHeight = 0;
    std::vector<std::string> GridDataList;
    // Shared with the MapData this record was made from or is turned into.
    std::shared_ptr<RegionDataTable> RegionDataDictionary = std::make_shared<RegionDataTable>();

    // Each cell string read into a GridData under the key of its own position. Throws
    // MapFormatError on a malformed cell string or two cells at one position.
    MapData ToMapData() const;

    std::string ToJson() const;
    // Throws MapFormatError when the text is not JSON or not an object of the shape above.
    static MapSaveData FromJson(std::string_view text);
};

} // namespace Map
