/*
 * Turns the popup's two text fields into the editor state's row and column counts, storing both or
 * neither.
 */
#include "map/editor/AddWallPop.h"

#include "map/Decimal.h"
#include "map/MapDataManager.h"
#include "map/editor/MapEditorView.h"

#include "engine/ui/UIInput.h"

namespace Map {

bool AddWallPop::OnSureClicked() {
    const std::string rowsText = mainLevelInput ? mainLevelInput->Value() : "";
    const std::string colsText = secondLevelInput ? secondLevelInput->Value() : "";
    const std::optional<int> rows = Decimal::Parse(rowsText), cols = Decimal::Parse(colsText);
    // This test comes before the silent return below, so a negative count beside unreadable text
    // still gets the toast. A count of 0 passes and is stored.
    if (rowsText.empty() || colsText.empty() || (rows && *rows < 0) || (cols && *cols < 0)) {
        MapEditorView::ShowToast("请输入宽高数量");
        return false;
    }
    if (!rows || !cols)
        return false;
    MapDataManager::Instance().SetRowCount(*rows);
    MapDataManager::Instance().SetColCount(*cols);
    CloseSelf();
    return true;
}

} // namespace Map
