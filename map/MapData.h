// MapData: the map in memory — cell size, the cells by cell key in the order they were
// added, and the region table.
//
//   Map::MapData map = Map::MapData::AnalysisMapData(text);   // throws MapFormatError
//   std::string json = map.ToMapSaveData().ToJson();
//
// The two tables are shared objects: copies of a MapData, the MapSaveData made from it
// and the editor state all see the same cells and regions, as the editor expects.
#pragma once

#include "map/GridData.h"
#include "map/MapSaveData.h"
#include "map/RegionData.h"

#include <memory>
#include <string_view>

namespace Map {

struct MapData {
    int GridWidth = 0;  // cell width in pixels of the background picture
    int GridHeight = 0; // cell height in pixels
    std::shared_ptr<GridDataTable> GridDataDictionary = std::make_shared<GridDataTable>();
    std::shared_ptr<RegionDataTable> RegionDataDictionary = std::make_shared<RegionDataTable>();

    // One cell string per cell in insertion order; the region table is shared, not copied.
    MapSaveData ToMapSaveData() const;
    // The text of a map file to a MapData. Throws MapFormatError when the text is not a
    // map file or one of its cells is malformed or doubled.
    static MapData AnalysisMapData(std::string_view mapString);
};

} // namespace Map
