// RegionSelectNode: the region tool's palette — rows 0 ("删除区域", clears) to the largest
// region of the map's region table, at least 7, rebuilt each time the panel is shown.
// Each row names what its region refreshes ("怪物", "空气墙 2", "怪/资/墙", "空区域");
// its swatch opens the region popup. Choosing row i sends RegionChange(i); the clean
// button sends CleanAllRegion.
#pragma once

#include "map/editor/PaletteRows.h"

#include "engine/core/Behaviour.h"

#include <string>

namespace engine {
class UIButton;
class UIScrollView;
} // namespace engine

namespace Map {

class RegionSelectNode : public engine::Behaviour {
public:
    PaletteRows toggleContent;
    engine::Ref<engine::UIButton> addButton, cleanButton;
    engine::Ref<engine::UIScrollView> sv;
    bool isFirstIn = true;

    void OnEnable() override;
    void OnDisable() override;
    void initUIData();
    void UpdateToggle();
    void initRegionName();
    // Opens the region popup for region tag.
    void OnChangeColor(int tag);
    void OnAddNew();
    void ShowScore();

    // The text of row i from the region table.
    static std::string RegionName(int region);
};

} // namespace Map
