/*
 * Builds the region palette from the region table and keeps its labels in step with it. Enabling
 * the panel rebuilds the rows, and UpdateToggle then wires each row's colour, choice and swatch. A
 * swatch click opens RegionPop for that region; when its rows have saved, RegionPopDetailEnd comes
 * back and initRegionName rereads the names without rebuilding the rows.
 */
#include "map/editor/RegionSelectNode.h"

#include "map/Decimal.h"
#include "map/MapDataManager.h"
#include "map/editor/RegionPop.h"

#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIToggle.h"
#include "ui/MsgManager.h"
#include "ui/UIManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace Map {

void RegionSelectNode::OnEnable() {
    MsgManager::Instance().Register(MsgName::RegionPopDetailEnd, this, &RegionSelectNode::initRegionName);
    if (addButton)
        addButton->onClick = [this] { OnAddNew(); };
    if (cleanButton)
        cleanButton->onClick = [] { MsgManager::Instance().Send(MsgName::CleanAllRegion); };
    initUIData();
}

void RegionSelectNode::OnDisable() {
    MsgManager::Instance().UnRegister(MsgName::RegionPopDetailEnd, this, &RegionSelectNode::initRegionName);
}

void RegionSelectNode::initUIData() {
    toggleContent.RemoveAll();
    MapDataManager& state = MapDataManager::Instance();
    // Seven regions is the minimum. Keys "3" and "12" raise the count to 12, giving rows 0 to 12;
    // keys that are not numbers are skipped.
    int count = 7;
    if (state.RegionDataDictionary)
        for (const auto& [key, region] : *state.RegionDataDictionary)
            if (const std::optional<int> n = Decimal::Parse(key))
                count = std::max(count, *n);
    engine::Log::Error(fmt::format("MainLevel:{},maxNum:{}", state.MainLevel, count));
    // The template is row 0; count more rows follow it.
    toggleContent.AddUntil(count + 1);
    UpdateToggle();
    if (sv)
        sv->ResetPosition();
}

// Rewires the whole list, so it can run again after a row is added. Each run puts the selection
// back on row 0.
void RegionSelectNode::UpdateToggle() {
    for (int i = 0; i < toggleContent.Count(); ++i) {
        toggleContent.SetSwatchColor(i, MapDataManager::GetColorByRegion(i));
        if (engine::UIToggle* t = toggleContent.Toggle(i))
            t->Set(i == 0, false);
        toggleContent.OnChoose(i, [i] { MsgManager::Instance().Send<int>(MsgName::RegionChange, i); });
        // Row 0 stands for deletion and has no settings, so its swatch gets no popup and no
        // number.
        if (i != 0) {
            toggleContent.OnSwatchClick(i, [this, i] { OnChangeColor(i); });
            if (engine::UILabel* l = toggleContent.SwatchLabel(i))
                l->SetText(std::to_string(i));
        }
        if (engine::UILabel* l = toggleContent.Label(i))
            l->SetText(i == 0 ? "删除区域" : "区域" + std::to_string(i));
    }
    initRegionName();
}

// Counts of 2, 0 and 1 for kinds 0, 1 and 2 give the short names of kinds 0 and 2 joined by "/". A
// single refreshed kind gets its full name instead.
std::string RegionSelectNode::RegionName(int region) {
    if (region == 0)
        return "删除区域";
    const auto& table = MapDataManager::Instance().RegionDataDictionary;
    const RegionData* data = table ? table->Find(std::to_string(region)) : nullptr;
    if (!data)
        return "空区域";
    std::vector<int> kinds;
    const int entries = static_cast<int>(data->RefreshCount.size());
    for (int k = 0; k < entries; ++k)
        if (const int* n = data->RefreshCount.Find(std::to_string(k)); n && *n > 0)
            kinds.push_back(k);
    if (kinds.empty())
        return "空区域";
    if (kinds.size() == 1) {
        const int k = kinds[0];
        if (k >= static_cast<int>(MapDataManager::RandomTouchDescribe.size()))
            return "";
        std::string name(MapDataManager::RandomTouchDescribe[static_cast<size_t>(k)]);
        // Find cannot return null here, because k entered kinds only after the same lookup
        // succeeded. A count of 2 appends " 2".
        if (k == 5 || k == 6)
            name += " " + std::to_string(*data->RefreshCount.Find(std::to_string(k)));
        return name;
    }
    std::string joined;
    for (int k : kinds) {
        if (!joined.empty())
            joined += "/";
        if (k >= 0 && k < static_cast<int>(MapDataManager::RandomTouchDescribe1.size()))
            joined += MapDataManager::RandomTouchDescribe1[static_cast<size_t>(k)];
    }
    return joined;
}

void RegionSelectNode::initRegionName() {
    for (int i = 0; i < toggleContent.Count(); ++i)
        if (engine::UILabel* l = toggleContent.Label(i))
            l->SetText(RegionName(i));
}

// The tag must stay an int, the type RegionPop::InitData casts its data to.
void RegionSelectNode::OnChangeColor(int tag) {
    if (UIManager* manager = UIManager::Instance())
        manager->OpenUI<RegionPop>(tag);
}

// The new row takes the next number, for example 8 after rows 0 to 7, but nothing is written to
// the table. Unless the region's settings are saved, the next rebuild drops the row.
void RegionSelectNode::OnAddNew() {
    toggleContent.Add();
    UpdateToggle();
    ShowScore();
}

void RegionSelectNode::ShowScore() {
    ShowLastRowLater(*this, toggleContent, sv, "RegionSelectNode.ShowScore");
}

} // namespace Map
