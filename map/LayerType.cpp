/*
 * Holds the display rules of the painted layers in one table, and works out an item's size, colour
 * and label from a layer's row and the cell value.
 */
#include "map/LayerType.h"

#include "map/MapDataManager.h"

namespace Map {
namespace {

// A fraction of 0 selects the fixed size. With fraction 0.5 and a cell 25 wide, 12.5 is cut to 12.
int ItemSize(float ofCell, int fixed, int cellSize) {
    return ofCell > 0 ? static_cast<int>(ofCell * static_cast<float>(cellSize)) : fixed;
}

} // namespace

int LayerType::ItemWidth(int gridWidth) const {
    return ItemSize(WidthOfCell, FixedWidth, gridWidth);
}

int LayerType::ItemHeight(int gridHeight) const {
    return ItemSize(HeightOfCell, FixedHeight, gridHeight);
}

engine::Color LayerType::ItemColor(int value) const {
    engine::Color c = ColorOf(value);
    // Alpha 0 from the colour rule means nothing is painted, so it must survive; any other alpha
    // is replaced by the layer's.
    c.a = c.a == 0 ? 0 : PaintedAlpha;
    return c;
}

std::string LayerType::ItemLabel(int value) const {
    return HasNumberLabel && value != 0 ? std::to_string(value) : std::string();
}

const std::array<LayerType, 5>& LayerType::All() {
    // Fixed-point items keep the colour's own alpha, which is 1 for every painted kind.
    static const std::array<LayerType, 5> table{{
        {Land, "land", 4000, 0.9f, 0.9f, 0, 0, 0.5f, &MapDataManager::GetColorByLand, &GridData::Land, false},
        {Region, "region", 500, 1, 1, 0, 0, 0.8f, &MapDataManager::GetColorByRegion, &GridData::Region, true},
        {FixedPoint, "fix", 100, 0.5f, 1, 0, 0, 1, &MapDataManager::GetColorByFixedPoint, &GridData::Touch,
         false},
        {Area, "area", 500, 0, 0, 15, 25, 0.7f, &MapDataManager::GetColorByRegion, &GridData::Area, true},
        {Treasure, "treasure", 200, 0, 0, 25, 15, 0.7f, &MapDataManager::GetColorByRegion,
         &GridData::Treasure, true},
    }};
    return table;
}

const LayerType* LayerType::Find(int type) {
    if (type < Land || type > Treasure)
        return nullptr;
    // Works because the rows of All() stand in code order: Area, code 4, is at index 3.
    return &All()[static_cast<size_t>(type - Land)];
}

} // namespace Map
