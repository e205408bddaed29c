/*
 * Keeps the state of the map being edited and derives the layer colours from value codes. Opening
 * reads a file through MapFile and takes over its tables; saving gathers the current fields into a
 * MapData and passes that to MapFile with the level and picture path.
 */
#include "map/MapDataManager.h"

#include "map/Decimal.h"
#include "map/MapFile.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

namespace Map {
namespace {

// White with alpha 0: LayerType::ItemColor recognises an unpainted value by this alpha.
constexpr engine::Color kNoColor{1, 1, 1, 0};
// One fourteenth of a turn, as the single-precision constant the palettes were made with.
constexpr float kRegionHueStep = 0.071428575f;

engine::Color FullHue(float hue) {
    engine::Color c = engine::Color::HSVToRGB(hue, 1, 1);
    c.a = 1;
    return c;
}

} // namespace

MapDataManager::MapDataManager() : MapDictionary(MapFile::Directory()) {}

engine::Color MapDataManager::GetColorByLand(int land) {
    if (land <= 0)
        return kNoColor;
    // Both operands are made float first, since integer division would drop the fraction. Code 1
    // gets hue 0.
    return FullHue(static_cast<float>(land - 1) / static_cast<float>(LandDescribe.size() - 1));
}

engine::Color MapDataManager::GetColorByRegion(int region) {
    if (region <= 0)
        return kNoColor;
    // Region 1 is hue 0 and region 8 is 7/14, half a turn.
    return FullHue(static_cast<float>(region - 1) * kRegionHueStep);
}

engine::Color MapDataManager::GetColorByFixedPoint(int fixedPoint) {
    if (fixedPoint <= 0)
        return kNoColor;
    return FullHue(static_cast<float>(fixedPoint - 1) / static_cast<float>(FixedTouchDescribe.size() - 1));
}

MapData MapDataManager::CurrentMap() const {
    MapData map;
    map.GridWidth = m_gridWidth;
    map.GridHeight = m_gridHeight;
    // A null table here leaves the empty one MapData made for itself, so the result holds no null
    // table.
    if (GridDataDictionary)
        map.GridDataDictionary = GridDataDictionary;
    if (RegionDataDictionary)
        map.RegionDataDictionary = RegionDataDictionary;
    return map;
}

bool MapDataManager::OpenMapFile(const std::string& mapFilePath) {
    MapData map;
    // The file is read into a local map, so a failed read leaves the open map as it was.
    try {
        map = MapFile::Read(mapFilePath);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("map file {} not opened: {}", mapFilePath, e.what()));
        return false;
    }
    const std::string_view levelName = MapFile::LevelNameOf(mapFilePath);
    engine::Log::Info(fmt::format("关卡名:{}", levelName));
    // The whole level name must be a number: "12" is accepted, "12a" is not. This is settled
    // before any member is assigned.
    const std::optional<int> level = Decimal::Parse(levelName);
    if (!level) {
        engine::Log::Error(
            fmt::format("map file {} not opened: its name does not start with a map id", mapFilePath));
        return false;
    }
    MainLevel = *level;
    BgFilePath = MapFile::PicturePathOf(mapFilePath);
    m_gridWidth = map.GridWidth;
    m_gridHeight = map.GridHeight;
    // The tables are shared with the map just read, not copied.
    GridDataDictionary = map.GridDataDictionary;
    RegionDataDictionary = map.RegionDataDictionary;
    return true;
}

void MapDataManager::SaveMapFile(int mainLevel, int secondLevel) {
    MainLevel = mainLevel;
    SecondLevel = secondLevel;
    MapFile::Save(CurrentMap(), MapDictionary, MainLevel, BgFilePath);
}

} // namespace Map
