// CreatePop: the new-map popup (window layer Pop). The user picks a background picture
// and enters the cell width (40 to 200 pixels, 60 at first); OK hands both to the editor
// state and sends CreatePopEnd, which the view answers by laying out the new map.
#pragma once

#include "ui/UIBase.h"

#include <string>

namespace engine {
class UIButton;
class UIInput;
class UILabel;
} // namespace engine

namespace Map {

class CreatePop : public UIBase {
public:
    engine::Ref<engine::UIInput> widthInput;
    engine::Ref<engine::UIButton> bgSelectBtn, cancelBtn, sureBtn;
    engine::Ref<engine::UILabel> pathLabel;
    std::string bgFilePath;
    int minWidth = 40;
    int maxWidth = 200;

    CreatePop() { SetUILayer(UILayer::Pop); }
    UILayer GetUILayer() const override { return UILayer::Pop; }

    void OnEnable() override;
    // The picture chooser; its answer (possibly empty) becomes bgFilePath.
    void OnBgSelectClicked();
    // Checks the width and the picture; a problem is shown in a toast and the popup
    // stays open. Returns whether the map was handed on.
    bool OnSureClicked();
};

} // namespace Map
