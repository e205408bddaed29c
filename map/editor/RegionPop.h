// RegionPop: the refresh settings of one region (window layer Pop), opened with the
// region number. One RegionRandom row per random-content kind edits how many of that
// kind the region refreshes and its candidates (id and probability); OK sends
// RegionPopEnd, on which every row writes its kind into the region table.
#pragma once

#include "map/RegionData.h"
#include "map/RegionRandomData.h"
#include "map/editor/PaletteRows.h"
#include "ui/UIBase.h"

#include "engine/core/Behaviour.h"

#include <optional>

namespace engine {
class UIButton;
class UIInput;
class UILabel;
} // namespace engine

namespace Map {

class RegionRandom : public engine::Behaviour {
public:
    engine::Ref<engine::UILabel> nameLabel;
    engine::Ref<engine::UIInput> countInput, typeCountInput;
    PaletteRows typeContent; // candidate lines: children "name", "idInput", "probabilityInput"
    RegionRandomData regionRandomData;
    int lastTypeCount = 0;

    void OnEnable() override;
    void OnDisable() override;
    void InitData(RegionRandomData data);
    void OnTypeCountChange();
    void updateTypeOne();
    void OnRegionPopEnd();
    // The shown candidate lines' two inputs.
    engine::UIInput* IdInput(int line) const;
    engine::UIInput* ProbabilityInput(int line) const;
    engine::UILabel* LineName(int line) const;
};

class RegionPop : public UIBase {
public:
    engine::Ref<engine::UILabel> titleLabel;
    engine::Ref<engine::GameObject> regionRandomContent; // seven RegionRandom rows in kind order
    engine::Ref<engine::UIButton> sureButton, cancelButton;
    int region = 0;

    RegionPop() { SetUILayer(UILayer::Pop); }
    UILayer GetUILayer() const override { return UILayer::Pop; }
    void OnEnable() override;
    // uiData: the region number (int).
    void InitData(const std::any& uiData) override;
    RegionRandom* Row(int kind) const;

private:
    // The region's settings when the popup opened, before its rows read them.
    std::optional<RegionData> m_before;
};

} // namespace Map
