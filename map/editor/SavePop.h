// SavePop: asks for the map id (and a second id kept in memory only) before a map is
// saved for the first time (window layer Pop). OK sends SavePopEnd with both ids.
#pragma once

#include "ui/UIBase.h"

namespace engine {
class UIButton;
class UIInput;
} // namespace engine

namespace Map {

class SavePop : public UIBase {
public:
    engine::Ref<engine::UIInput> mainLevelInput, secondLevelInput;
    engine::Ref<engine::UIButton> cancelBtn, sureBtn;

    SavePop() { SetUILayer(UILayer::Pop); }
    UILayer GetUILayer() const override { return UILayer::Pop; }

    void OnEnable() override;
    // An empty or negative map id is shown as "请输入地图ID"; text that is not a number
    // keeps the popup open silently. Returns whether SavePopEnd was sent.
    bool OnSureClicked();
};

} // namespace Map
