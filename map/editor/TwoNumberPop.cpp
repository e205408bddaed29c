/*
 * Resets both inputs and wires the buttons whenever the popup is enabled; the derived class
 * decides in OnSureClicked whether OK closes it.
 */
#include "map/editor/TwoNumberPop.h"

#include "engine/ui/UIButton.h"
#include "engine/ui/UIInput.h"

namespace Map {

void TwoNumberPop::OnEnable() {
    if (mainLevelInput)
        mainLevelInput->SetValue("-1");
    if (secondLevelInput)
        secondLevelInput->SetValue("-1");
    if (cancelBtn)
        cancelBtn->onClick = [this] { CloseSelf(); };
    if (sureBtn)
        sureBtn->onClick = [this] { OnSureClicked(); };
}

} // namespace Map
