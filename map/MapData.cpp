/*
 * Converts between the map in memory and its saved form, leaving JSON and cell checks to
 * MapSaveData.
 */
#include "map/MapData.h"

namespace Map {

MapSaveData MapData::ToMapSaveData() const {
    MapSaveData save;
    save.GridWidth = GridWidth;
    save.GridHeight = GridHeight;
    save.RegionDataDictionary = RegionDataDictionary;
    // Without a cell table the result still carries the sizes and the region table.
    if (!GridDataDictionary)
        return save;
    save.GridDataList.reserve(GridDataDictionary->size());
    for (const auto& [key, cell] : *GridDataDictionary)
        save.GridDataList.push_back(cell.ToString());
    return save;
}

MapData MapData::AnalysisMapData(std::string_view mapString) {
    return MapSaveData::FromJson(mapString).ToMapData();
}

} // namespace Map
