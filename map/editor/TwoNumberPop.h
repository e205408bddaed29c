// TwoNumberPop: the popup with two number inputs, a cancel and an OK button (window
// layer Pop) that the save and the row/column popups share. Each opening sets both
// inputs to "-1"; cancel closes the popup, OK asks the popup's own OnSureClicked.
#pragma once

#include "ui/UIBase.h"

namespace engine {
class UIButton;
class UIInput;
} // namespace engine

namespace Map {

class TwoNumberPop : public UIBase {
public:
    engine::Ref<engine::UIInput> mainLevelInput, secondLevelInput;
    engine::Ref<engine::UIButton> cancelBtn, sureBtn;

    TwoNumberPop() { SetUILayer(UILayer::Pop); }
    UILayer GetUILayer() const override { return UILayer::Pop; }
    void OnEnable() override;
    virtual bool OnSureClicked() = 0;
};

} // namespace Map
