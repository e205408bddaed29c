// TxtMainScene: the template list scene "TxtMain" — one button per template of the
// work folder's "txtTemp.work" (nine to a row at TxtMain::btnLocalPosition, scale
// 0.65), which opens the table editor "SetXML" on it; Create, behind the edit password
// (ToolsPassword), opens the template editor "CreatTemp" on a new template; Back
// returns to "EditorMain"; Close quits. A missing folder or file, or a file that cannot
// be read, is named in the status line (and the toast) and the list shows what could
// be read.
//
//   TxtMainScene* scene = TxtMainScene::Build(1600, 900);
//   scene->creatBtn->onClick();  scene->inputTxt->SetValue("123");  scene->okBtn->onClick();
#pragma once

#include "tools/scenes/ToolScene.h"

#include <string>
#include <vector>

namespace CoolFramework {

class TxtMainScene : public ToolScene {
public:
    static constexpr const char* Name = "TxtMain";
    static constexpr float ButtonScale = 0.65f;

    engine::Ref<engine::GameObject> listNode; // the template buttons' parent
    std::vector<engine::Ref<engine::UIButton>> templateButtons;
    engine::Ref<engine::UIButton> creatBtn, backBtn, closeBtn;
    engine::Ref<engine::UILabel> workTxt, statusTxt;
    engine::Ref<engine::GameObject> passWordPanel, mask;
    engine::Ref<engine::UIInput> inputTxt;
    engine::Ref<engine::UILabel> passWordLine; // why the input was refused
    engine::Ref<engine::UIButton> okBtn, closePWBtn;

    static TxtMainScene* Build(int screenWidth, int screenHeight);

    void Start() override;
    // Empties the template list, reads the file and makes the buttons.
    void readFile();
    // The password panel's OK: opens the template editor when the input is the edit
    // password; otherwise says why not.
    bool okBtnHandler();
    void closePassWordPanel();

private:
    void makeButtons();
};

} // namespace CoolFramework
