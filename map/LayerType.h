// LayerType: the five painted layers of a cell as the map view shows them — one cell
// item per painted layer, told apart by the layer-type code — and the two tool states
// that share the same integer (0 walking preview, -1 no tool).
//
//   const Map::LayerType& region = *Map::LayerType::Find(Map::LayerType::Region);
//   item.size = {region.ItemWidth(W), region.ItemHeight(H)};
//   item.color = region.ItemColor(region.ValueOf(cell));
//   label.text = region.ItemLabel(region.ValueOf(cell));
#pragma once

#include "map/GridData.h"

#include "engine/core/Math.h"

#include <array>
#include <string>
#include <string_view>

namespace Map {

struct LayerType {
    static constexpr int NoTool = -1;
    static constexpr int WalkingPreview = 0;
    static constexpr int Land = 1;
    static constexpr int Region = 2;
    static constexpr int FixedPoint = 3;
    static constexpr int Area = 4;
    static constexpr int Treasure = 5;

    int Type;                 // 1 to 5
    std::string_view PoolKey; // pool of the layer's inactive items
    int PoolSize;             // items made for the pool when the view becomes active
    // Item size: the fraction of the cell size (single-precision product truncated toward
    // zero), or the fixed size in view pixels where the fraction is 0.
    float WidthOfCell;
    float HeightOfCell;
    int FixedWidth;
    int FixedHeight;
    float PaintedAlpha;                  // alpha of an item whose value is not 0
    engine::Color (*ColorOf)(int value); // colour rule of the layer
    int GridData::*Value;                // the cell field the layer shows
    bool HasNumberLabel;                 // the item's label shows the value

    int ItemWidth(int gridWidth) const;
    int ItemHeight(int gridHeight) const;
    int ValueOf(const GridData& cell) const { return cell.*Value; }
    // The colour rule's colour with the layer's alpha; alpha 0 (invisible) for value 0.
    engine::Color ItemColor(int value) const;
    // The value in decimal for layers with a number label; "" for value 0 and the others.
    std::string ItemLabel(int value) const;

    // Terrain, region, fixed point, area, treasure: layer types 1 to 5 in order.
    static const std::array<LayerType, 5>& All();
    // The layer of a code 1 to 5; nothing for the tool states and other codes.
    static const LayerType* Find(int type);
};

} // namespace Map
