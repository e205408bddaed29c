/*
 * Checks the two ids typed into the popup and sends them on as one message before closing.
 */
#include "map/editor/SavePop.h"

#include "map/Decimal.h"
#include "map/SavePopData.h"
#include "map/editor/MapEditorView.h"

#include "engine/ui/UIInput.h"
#include "ui/MsgManager.h"

namespace Map {

bool SavePop::OnSureClicked() {
    const std::string first = mainLevelInput ? mainLevelInput->Value() : "";
    const std::string second = secondLevelInput ? secondLevelInput->Value() : "";
    const std::optional<int> mainLevel = Decimal::Parse(first);
    // The "-1" set at opening lands here, so OK without typing asks for the map id. The second id
    // only has to be a number, so its "-1" passes.
    if (first.empty() || (mainLevel && *mainLevel < 0)) {
        MapEditorView::ShowToast("请输入地图ID");
        return false;
    }
    const std::optional<int> secondLevel = Decimal::Parse(second);
    if (!mainLevel || !secondLevel)
        return false;
    MsgManager::Instance().Send<SavePopData>(MsgName::SavePopEnd, SavePopData{*mainLevel, *secondLevel});
    CloseSelf();
    return true;
}

} // namespace Map
