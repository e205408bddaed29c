// The text of a map file: a map, or MapFormatError naming what is wrong. A map that was
// read writes a text that reads as the same map.
#include "map/MapData.h"
#include "map/MapFormatError.h"
#include "tests/fuzz/FuzzTarget.h"

KESTREL_FUZZ_TARGET(map_file) {
    Map::MapData map;
    try {
        map = Map::MapData::AnalysisMapData(kestrel::fuzz::AsText(data, size));
    } catch (const Map::MapFormatError&) {
        return 0;
    }
    const std::string written = map.ToMapSaveData().ToJson();
    for (const unsigned char c : written)
        if (c < 0x20 || c > 0x7e)
            __builtin_trap();
    const Map::MapData again = Map::MapData::AnalysisMapData(written);
    if (again.GridWidth != map.GridWidth || again.GridHeight != map.GridHeight ||
        *again.GridDataDictionary != *map.GridDataDictionary ||
        *again.RegionDataDictionary != *map.RegionDataDictionary)
        __builtin_trap();
    return 0;
}
