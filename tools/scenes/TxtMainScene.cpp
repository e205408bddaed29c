/*
 * Lays out the template list screen, fills it from the work folder and sends the user on to other
 * scenes. Build creates the widgets and stores them in the scene, and Start must run after it
 * because it uses them without null checks. Start wires the buttons and calls readFile, which
 * reloads the shared TxtMain::TEMPJSONLIST, rebuilds the template buttons and chooses one status
 * message. The next scene learns which template to open from a static TEMPNAME, set just before
 * the scene change is requested.
 */
#include "tools/scenes/TxtMainScene.h"

#include "tools/CreatTemp.h"
#include "tools/EditorMain.h"
#include "tools/SetXML.h"
#include "tools/TableDataError.h"
#include "tools/ToolFile.h"
#include "tools/TxtMain.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SceneKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"

#include <fmt/format.h>

#include <filesystem>

using namespace engine;

namespace CoolFramework {

TxtMainScene* TxtMainScene::Build(int screenWidth, int screenHeight) {
    UIRoot::Setup ui = SceneKit::Root("TxtMainRoot", screenWidth, screenHeight);
    GameObject* root = ui.root;
    auto* scene = SceneKit::Child(root, "TxtMain")->AddComponent<TxtMainScene>();
    scene->ui = ui;
    GameObject* go = scene->gameObject();

    SceneKit::Label(go, "title", {0, 370, 0}, "配置表模板", 32, 600, 48, SceneKit::TextColor,
                    UIWidget::Center);
    scene->workTxt = SceneKit::Label(go, "workTxt", {0, 330, 0}, "", 18, 1200, 28, SceneKit::DimTextColor,
                                     UIWidget::Center);
    WidgetKit::Sprite(SceneKit::Child(go, "listBack", {0, 100, 0}), 1320, 400, SceneKit::PanelColor, 0);
    scene->listNode = SceneKit::Child(go, "btnList");
    scene->statusTxt = SceneKit::Label(go, "statusTxt", {0, -130, 0}, "", 18, 1300, 28,
                                       SceneKit::DimTextColor, UIWidget::Center);
    scene->creatBtn = SceneKit::Button(go, "creatBtn", {-190, -220, 0}, "创建模板", 170, 44);
    scene->backBtn = SceneKit::Button(go, "backBtn", {0, -220, 0}, "返回", 170, 44);
    scene->closeBtn = SceneKit::Button(go, "closeBtn", {190, -220, 0}, "关闭", 170, 44);

    const SceneKit::PasswordPanel password =
        SceneKit::Password(root, SceneKit::Extent(screenWidth, screenHeight));
    scene->passWordPanel = password.panel;
    scene->inputTxt = password.input;
    scene->passWordLine = password.line;
    scene->okBtn = password.ok;
    scene->closePWBtn = password.cancel;
    scene->mask = SceneKit::Mask(root, SceneKit::Extent(screenWidth, screenHeight));
    scene->toast = SceneKit::Toast(root, SceneKit::Extent(screenWidth, screenHeight));
    return scene;
}

// The password panel is closed first and the mask is hidden last, once readFile has filled the
// list and the status line.
void TxtMainScene::Start() {
    closePassWordPanel();
    creatBtn->onClick = [this] {
        SceneKit::ShowPassword(passWordPanel.Get(), inputTxt.Get(), passWordLine.Get(), true);
    };
    okBtn->onClick = [this] { okBtnHandler(); };
    closePWBtn->onClick = [this] { closePassWordPanel(); };
    backBtn->onClick = [] { SceneChange::Request("EditorMain"); };
    closeBtn->onClick = [] { SceneKit::Quit(); };
    readFile();
    mask->SetActive(false);
}

void TxtMainScene::closePassWordPanel() {
    SceneKit::ShowPassword(passWordPanel.Get(), inputTxt.Get(), passWordLine.Get(), false);
}

// A refused password returns before the template name or the scene is touched; the return value
// tells a direct caller which way it went.
bool TxtMainScene::okBtnHandler() {
    if (!SceneKit::PasswordAccepted(inputTxt.Get(), passWordLine.Get()))
        return false;
    // The empty name makes the editor start on a new template, so a name left from earlier use
    // must not survive here.
    CreatTemp::TEMPNAME = "";
    SceneChange::Request("CreatTemp");
    return true;
}

// The status checks run from the most basic problem to the least, and the first that applies
// decides the text: no folder, no file, unreadable file, folder that cannot be saved to, then the
// template count.
void TxtMainScene::readFile() {
    namespace fs = std::filesystem;
    TxtMain::TEMPJSONLIST.clear();
    const std::string& work = EditorMain::WORKURL;
    workTxt->SetText("工作目录：" + work);
    const bool ok = TxtMain::readFile();
    // Runs before the checks below, so every early return still leaves buttons that match the
    // list, and buttons of a previous read are gone.
    makeButtons();
    // With an error code the filesystem queries return false on failure instead of throwing, so a
    // path that cannot be queried is reported as absent.
    std::error_code ec;
    // Error colour is the default; only a file not yet created and a successful read switch back
    // to the dim colour.
    statusTxt->SetColor(SceneKit::ErrorColor);
    if (work.empty() || !fs::is_directory(work, ec)) {
        statusTxt->SetText(fmt::format("{}: 没有该目录（在“返回”后选择工作目录，或创建模板时新建）", work));
        return;
    }
    if (!fs::exists(TxtMain::filePath(), ec)) {
        statusTxt->SetColor(SceneKit::DimTextColor);
        statusTxt->SetText(
            fmt::format("{}: 没有创建模板文件；点“创建模板”新建第一个模板", TxtMain::filePath()));
        return;
    }
    if (!ok) {
        // The reader logged the fault; read again for its text, which names the file and
        // the entry. Nothing is written while the file is broken (creatTxt refuses).
        std::string why = TxtMain::filePath() + "：无法读取";
        // Parses into a throwaway list, leaving TEMPJSONLIST and its buttons alone. If this second
        // pass throws no TableDataError, the general text set above stays.
        try {
            std::vector<XMLTempVO> ignored;
            TxtMain::parseTemplates(ToolFile::ReadAll(TxtMain::filePath()), TxtMain::filePath(), ignored);
        } catch (const TableDataError& e) {
            why = e.shown();
        }
        statusTxt->SetText(why);
        toast->Show(why);
        return;
    }
    if (const std::string problem = EditorMain::workFolderProblem(work); !problem.empty()) {
        statusTxt->SetText(
            fmt::format("{}：{}；模板和表格都无法保存", work, EditorMain::problemInChinese(problem)));
        return;
    }
    statusTxt->SetColor(SceneKit::DimTextColor);
    statusTxt->SetText(fmt::format("{} 个模板", TxtMain::TEMPJSONLIST.size()));
}

void TxtMainScene::makeButtons() {
    // Immediate destruction removes the old objects before new ones reuse the names btn0, btn1 and
    // so on under the same parent. A button already destroyed elsewhere tests false and is
    // skipped.
    for (auto& button : templateButtons)
        if (button)
            Object::DestroyImmediate(button->gameObject());
    templateButtons.clear();
    for (size_t i = 0; i < TxtMain::TEMPJSONLIST.size(); ++i) {
        const XMLTempVO& vo = TxtMain::TEMPJSONLIST[i];
        UIButton* button =
            SceneKit::Button(listNode.Get(), fmt::format("btn{}", i),
                             TxtMain::btnLocalPosition(static_cast<int>(i)), vo.showName, 200, 56, 26);
        button->transform()->SetLocalScale({ButtonScale, ButtonScale, ButtonScale});
        // The click handler holds its own copy of the name, because vo points into TEMPJSONLIST,
        // which the next readFile clears.
        const std::string name = vo.tempName;
        button->onClick = [name] {
            SetXML::TEMPNAME = name;
            SceneChange::Request("SetXML");
        };
        templateButtons.push_back(button);
    }
}

} // namespace CoolFramework
