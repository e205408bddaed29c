/*
 * Builds the start screen of the tools and runs it: a panel for the work folder, and buttons that
 * request the "TxtMain" and "MapEditor" scenes or quit. Build creates the widgets and keeps the
 * ones used later in the scene's fields; Start hooks up the clicks, so it has to run after Build.
 * The folder path is not held here but in EditorMain::WORKURL, which OpenDirectory replaces and
 * showWorkUrl reads back for display.
 */
#include "tools/scenes/EditorMainScene.h"

#include "tools/EditorMain.h"
#include "tools/dialogs/OpenFileDialog.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SceneKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"

#include <fmt/format.h>

using namespace engine;

namespace CoolFramework {

EditorMainScene* EditorMainScene::Build(int screenWidth, int screenHeight) {
    UIRoot::Setup ui = SceneKit::Root("EditorMainRoot", screenWidth, screenHeight);
    GameObject* root = ui.root;
    auto* scene = SceneKit::Child(root, "EditorMain")->AddComponent<EditorMainScene>();
    scene->ui = ui;
    GameObject* go = scene->gameObject();

    SceneKit::Label(go, "title", {0, 220, 0}, "Kestrel 工具", 40, 600, 56, SceneKit::TextColor,
                    UIWidget::Center);
    SceneKit::Label(go, "subtitle", {0, 170, 0}, "配置表与地图的编辑工具", 20, 600, 30,
                    SceneKit::DimTextColor, UIWidget::Center);

    GameObject* folder = SceneKit::Child(go, "workFolder", {0, 70, 0});
    WidgetKit::Sprite(folder, 900, 120, SceneKit::PanelColor, 0);
    SceneKit::Label(folder, "caption", {-430, 34, 0}, "工作目录", 20, 200, 30, SceneKit::DimTextColor);
    GameObject* urlBack = SceneKit::Child(folder, "urlBack", {-85, -6, 0});
    // The frame spans x -430 to 260 (-85 ± 345) and the button below starts at 280 (345 - 65), so
    // widening one means moving the other. The face is 2 units smaller each way, which leaves a
    // 1-unit border.
    WidgetKit::Sprite(urlBack, 690, 40, SceneKit::FrameColor, 1);
    WidgetKit::Sprite(SceneKit::Child(urlBack, "Face"), 688, 38, Color(0.1f, 0.11f, 0.15f, 1), 2);
    scene->urlTxt = SceneKit::Label(folder, "urlTxt", {-420, -6, 0}, "", 20, 660, 38);
    scene->urlTxt->SetOverflow(UILabel::Overflow::ShrinkContent);
    scene->chooseBtn = SceneKit::Button(folder, "chooseBtn", {345, -6, 0}, "选择…", 130, 40);
    scene->statusTxt =
        SceneKit::Label(folder, "statusTxt", {-430, -42, 0}, "", 16, 860, 26, SceneKit::DimTextColor);

    scene->txtEditorBtn = SceneKit::Button(go, "txtEditorBtn", {-150, -90, 0}, "配置表编辑器", 260, 64, 24);
    scene->mapEditorBtn = SceneKit::Button(go, "mapEditorBtn", {150, -90, 0}, "地图编辑器", 260, 64, 24);
    scene->closeBtn = SceneKit::Button(go, "closeBtn", {0, -200, 0}, "关闭", 150, 40);
    scene->toast = SceneKit::Toast(root, SceneKit::Extent(screenWidth, screenHeight));
    return scene;
}

void EditorMainScene::Start() {
    // Must come before showWorkUrl, which displays whatever WORKURL holds at that moment.
    EditorMain::loadWorkUrl();
    showWorkUrl();
    closeBtn->onClick = [] { SceneKit::Quit(); };
    chooseBtn->onClick = [this] { OpenDirectory(); };
    txtEditorBtn->onClick = [] { SceneChange::Request("TxtMain"); };
    mapEditorBtn->onClick = [] { SceneChange::Request("MapEditor"); };
}

void EditorMainScene::showWorkUrl() {
    urlTxt->SetText(EditorMain::WORKURL);
    const std::string problem = EditorMain::workFolderProblem(EditorMain::WORKURL);
    // Tells a folder the user has set from the built-in default. A default that does not exist yet
    // is a normal first start, so it gets a dim hint instead of an error.
    const bool stored = Prefs::HasKey("work_url");
    if (!stored) {
        statusTxt->SetColor(SceneKit::DimTextColor);
        statusTxt->SetText(problem == "does not exist"
                               ? "默认目录（尚未保存，首次保存模板时创建）；点“选择…”设定工作目录"
                               : "默认目录（尚未保存）；点“选择…”设定工作目录");
        return;
    }
    // The label keeps its colour between calls, so both paths set it; otherwise red would remain
    // after a good folder is chosen.
    statusTxt->SetColor(problem.empty() ? SceneKit::DimTextColor : SceneKit::ErrorColor);
    statusTxt->SetText(
        problem.empty() ? "模板：txtTemp.work　表格：xml/　代码：code/"
                        : fmt::format("{}：{}", EditorMain::WORKURL, EditorMain::problemInChinese(problem)));
}

// Returns true only when a new folder was taken over; cancelling or picking an unusable one shows
// a toast and leaves WORKURL as it was.
bool EditorMainScene::OpenDirectory() {
    const std::string path = LocalDialog::BrowseForFolder("选择工作文件夹");
    if (path.empty()) {
        toast->Show("没有选择文件夹，工作目录不变：" + EditorMain::WORKURL);
        return false;
    }
    // The check runs before setWorkUrl, and an empty string means no problem. The log gets the raw
    // problem text, the toast its Chinese form.
    if (const std::string problem = EditorMain::workFolderProblem(path); !problem.empty()) {
        Log::Error(fmt::format("{}: {}; the work folder stays {}", path, problem, EditorMain::WORKURL));
        toast->Show(fmt::format("{}：{}，工作目录不变：{}", path, EditorMain::problemInChinese(problem),
                                EditorMain::WORKURL));
        return false;
    }
    EditorMain::setWorkUrl(path);
    showWorkUrl();
    return true;
}

} // namespace CoolFramework
