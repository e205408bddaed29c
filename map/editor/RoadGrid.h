// RoadGrid: a cell view of four stacked layers — terrain, region, fixed point and area —
// coloured by the editor's colour rules, with the region and area numbers as labels.
// showInfo dims the layers whose entry is not 1 (they stay faintly visible).
//
//   grid->Init(); grid->setRegionColor(MapDataManager::GetColorByRegion(3), 3);
//   grid->showInfo({1, 1, 0, 0});   // terrain and region shown, the others dimmed
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {
class UILabel;
class UISprite;
} // namespace engine

namespace Map {

class RoadGrid : public engine::Behaviour {
public:
    engine::Ref<engine::UISprite> regionSprite, landSprite, fixedPointSprite, areaSprite;
    engine::Ref<engine::UILabel> regionId, areaId;

    // Sizes the layers by the cell size and makes all four invisible.
    void Init();
    void setRegionColor(engine::Color color, int id);
    void setAreaColor(engine::Color color, int id);
    void setLandColor(engine::Color color);
    void setFixedPointColor(engine::Color color);
    // Entries 0 to 3 for terrain, region, fixed point and area; fewer entries leave the
    // missing layers as they are.
    void showInfo(const std::vector<int>& showIdArr);
};

} // namespace Map
