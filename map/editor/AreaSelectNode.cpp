/*
 * Builds a palette of numbered rows and turns clicks into messages. The rows are counted from the
 * loaded cells once, and each added row makes UpdateToggle label and wire the whole list again.
 * Message names and the cell value come from virtual methods, so a derived palette changes those
 * and shares the rest.
 */
#include "map/editor/AreaSelectNode.h"

#include "map/MapDataManager.h"

#include "engine/core/Task.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIToggle.h"
#include "ui/MsgManager.h"

#include <algorithm>

namespace Map {

void AreaSelectNode::OnEnable() {
    if (addButton)
        addButton->onClick = [this] { OnAddNew(); };
    if (cleanButton)
        cleanButton->onClick = [this] { MsgManager::Instance().Send(CleanMessage()); };
    if (!isFirstIn)
        return;
    isFirstIn = false;
    int count = 7;
    if (const auto& cells = MapDataManager::Instance().GridDataDictionary)
        for (const auto& [key, cell] : *cells)
            count = std::max(count, ValueOf(cell));
    // Row 0 clears, so a largest value of 9 needs 10 rows, 0 to 9. Without loaded cells the start
    // value of 7 gives 8 rows.
    toggleContent.AddUntil(count + 1);
    UpdateToggle();
}

void AreaSelectNode::UpdateToggle() {
    for (int i = 0; i < toggleContent.Count(); ++i) {
        toggleContent.SetSwatchColor(i, MapDataManager::GetColorByRegion(i));
        if (engine::UIToggle* t = toggleContent.Toggle(i))
            t->Set(i == 0, false);
        toggleContent.OnChoose(i, [this, i] { MsgManager::Instance().Send<int>(ChangeMessage(), i); });
        if (engine::UILabel* l = toggleContent.Label(i))
            l->SetText(i == 0 ? "删除区域" : "区域" + std::to_string(i));
    }
}

void AreaSelectNode::OnAddNew() {
    toggleContent.Add();
    UpdateToggle();
    ShowScore();
}

void AreaSelectNode::ShowScore() {
    ShowLastRowLater(*this, toggleContent, sv, "AreaSelectNode.ShowScore");
}

} // namespace Map
