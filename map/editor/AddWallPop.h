// AddWallPop: the row and column counts popup (window layer Pop). OK stores both counts
// in the editor state; an empty or negative count is shown as "请输入宽高数量", text that
// is not a number keeps the popup open silently. No button of the editor opens it.
#pragma once

#include "ui/UIBase.h"

namespace engine {
class UIButton;
class UIInput;
} // namespace engine

namespace Map {

class AddWallPop : public UIBase {
public:
    engine::Ref<engine::UIInput> mainLevelInput, secondLevelInput; // rows, columns
    engine::Ref<engine::UIButton> cancelBtn, sureBtn;

    AddWallPop() { SetUILayer(UILayer::Pop); }
    UILayer GetUILayer() const override { return UILayer::Pop; }
    void OnEnable() override;
    bool OnSureClicked();
};

} // namespace Map
