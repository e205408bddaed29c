// MapDataManager: the map editor's one shared state — the map being edited with its id,
// cell size and background picture, the map directory, the name tables that give every
// code of the map its display text, and the colour each code is painted in.
//
//   auto& state = Map::MapDataManager::Instance();
//   if (state.OpenMapFile(path)) ... state.GridDataDictionary->Find("3_-2") ...
//   sprite.color = Map::MapDataManager::GetColorByRegion(cell.Region);
#pragma once

#include "map/GridData.h"
#include "map/MapData.h"
#include "map/RegionData.h"

#include "engine/core/Math.h"
#include "ui/Singleton.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace Map {

class MapDataManager : public CoolFramework::Singleton<MapDataManager> {
    friend class CoolFramework::Singleton<MapDataManager>;

public:
    int MainLevel = -1;   // id of the current map, the number in its file names; -1 = not saved yet
    int SecondLevel = -1; // second id entered when saving; kept in memory only

    int GridWidth() const { return m_gridWidth; }
    void SetGridWidth(int value) { m_gridWidth = value; }
    int GridHeight() const { return m_gridHeight; }
    void SetGridHeight(int value) { m_gridHeight = value; }
    // Row and column counts of the row/column popup; nothing else reads them.
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int value) { m_rowCount = value; }
    int ColCount() const { return m_colCount; }
    void SetColCount(int value) { m_colCount = value; }

    std::string MapDictionary; // directory of the map files, persistent-data directory + "/Map/"
    std::shared_ptr<GridDataTable> GridDataDictionary;     // none until a map is created or opened
    std::shared_ptr<RegionDataTable> RegionDataDictionary; // none until a map is created or opened
    std::string BgFilePath;                                // background picture of the current map

    // clang-format off
    // Terrain names by GridData::Land.
    static constexpr std::array<std::string_view, 7> LandDescribe{
        "平原", "森林", "山", "河流", "屏障", "禁飞区", "海底路面"};
    // Random-content kinds by the keys of RegionData's tables, and their one-character names.
    static constexpr std::array<std::string_view, 7> RandomTouchDescribe{
        "怪物", "资源", "NPC", "隐藏物体", "门派弟子", "区域剧情", "空气墙"};
    static constexpr std::array<std::string_view, 7> RandomTouchDescribe1{
        "怪", "资", "N", "隐", "门", "剧", "墙"};
    // Fixed-point kinds by GridData::Touch.
    static constexpr std::array<std::string_view, 12> FixedTouchDescribe{
        "无", "怪物", "资源", "NPC", "门派传送点", "传送点", "隐藏物体", "剧情触发", "交互物品",
        "副本传送门", "副本宝箱", "随机宗门入口"};
    // clang-format on

    // Code 0 (and below) is white with alpha 0; code n is the hue (n - 1) / 6 of a turn
    // (one step per further terrain of the table), fully saturated, alpha 1.
    static engine::Color GetColorByLand(int land);
    // Region, area and treasure numbers: 0 (and below) is white with alpha 0; number n is
    // the hue (n - 1) / 14 of a turn. Hues wrap after a full turn, so 15 is red again.
    static engine::Color GetColorByRegion(int region);
    // Fixed-point kinds: 0 (and below) is white with alpha 0; kind n is the hue
    // (n - 1) / 11 of a turn.
    static engine::Color GetColorByFixedPoint(int fixedPoint);
    // Mountains (2) and rivers (3) cannot be walked on.
    static bool LandBlocksWalking(int land) { return land == 2 || land == 3; }

    // A MapData holding the current cell size and sharing the current tables.
    MapData CurrentMap() const;
    // Takes over the map file at mapFilePath: cell size and both tables, MainLevel from
    // the file name, BgFilePath = the path with "json" replaced by "png". When the file
    // cannot be read, is not a map, or its name does not start with a map id, logs why,
    // returns false and keeps the current map untouched.
    bool OpenMapFile(const std::string& mapFilePath);
    // Sets MainLevel and SecondLevel, then stores the current map as MainLevel.json in
    // MapDictionary, copying BgFilePath to MainLevel.png unless that exists. Failures are
    // thrown (std::filesystem::filesystem_error, MapFormatError).
    void SaveMapFile(int mainLevel, int secondLevel);

private:
    MapDataManager();

    int m_gridWidth = 0;
    int m_gridHeight = 0;
    int m_rowCount = 0;
    int m_colCount = 0;
};

} // namespace Map
