// The table tools in the program's real SDL window on a private X server, used the way
// a designer uses them: xdotool clicks the buttons and types into the fields; the folder
// picker answers from a --dialog-answers file. The flow: choose the work folder, open
// the template list, pass the edit password, make a template with two columns and save
// it, and compile the class it generated with mcs; then open the new table from the
// template list, add a row, type its values, save it, compare the XML file; retype a
// value over Ctrl+A, delete the row (confirmed), take the delete back with Ctrl+Z and go
// back to the list.
#include "apps/kestrel-tools/ToolsProgram.h"

#include "tools/EditorMain.h"
#include "tools/SetXML.h"
#include "tools/TxtMain.h"
#include "tools/scenes/CreatTempScene.h"
#include "tools/scenes/EditorMainScene.h"
#include "tools/scenes/SceneKit.h"
#include "tools/scenes/SetXMLScene.h"
#include "tools/scenes/SetXMLSceneTitObj.h"
#include "tools/scenes/ToolsPassword.h"
#include "tools/scenes/TxtMainScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIToggle.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TempDir.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

// Last: Xlib's macros would clash with the headers above.
#include <SDL2/SDL_syswm.h>

using kestrel::test::Output;
using kestrel::test::RunProgram;

namespace {

auto* const g_xserver = ::testing::AddGlobalTestEnvironment(new engine::test::PrivateXServer);

// Smaller than the layouts: the window shows them scaled down.
constexpr int kWidth = 1280, kHeight = 800;

int Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunProgram(args, {.out = Output::Null, .err = Output::Null});
}

class ToolsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv(CoolFramework::ToolsPassword::EnvironmentVariable);
        if (!engine::GfxDevice::DisplayAvailable())
            GTEST_SKIP() << "no display: " << SDL_GetError();
        if (Xdotool({"version"}) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        work = root / "work";
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(root / "data");
        std::ofstream(root / "data" / "tools-settings.json") << R"({"editPassword":"246"})";
        // The folder picker's answer, then the delete question's.
        std::ofstream(root / "answers.txt") << work.string() << "\nyes\n";
        engine::Prefs::SetFile((root / "data" / "prefs.json").string());
        engine::Prefs::Reload();
    }
    void TearDown() override {
        program.reset();
        engine::Log::SetStderrEnabled(true);
    }

    void Start(const std::string& table = "") {
        ToolsOptions options;
        if (!table.empty()) {
            options.table = table;
            options.scene = "SetXML";
        }
        options.display = DisplayFlags::Display::Window;
        options.width = kWidth;
        options.height = kHeight;
        options.persistentData = (root / "data").string();
        options.dialogAnswers = (root / "answers.txt").string();
        program = std::make_unique<ToolsProgram>(options, std::make_shared<engine::ManualClock>());
        ASSERT_TRUE(program->Show(program->StartScene()));
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(program->Device().Window(), &info)) << SDL_GetError();
        windowId = std::to_string(info.info.x11.window);
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    void Frame() {
        program->BetweenFrames();
        program->GetEngine().StepFrames(1);
    }
    // xdotool's events arrive asynchronously: frames until the effect shows.
    bool FramesUntil(const std::function<bool()>& done, int frames = 400) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            if (done())
                return true;
            SDL_Delay(5);
        }
        return false;
    }
    template <class Scene> Scene* Current(const char* name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        return go ? go->GetComponent<Scene>() : nullptr;
    }
    // A click on the object's centre through the X server.
    void Click(const engine::UIRoot::Setup& ui, engine::Behaviour* target,
               const std::function<bool()>& done) {
        const engine::Vector2 p = CoolFramework::SceneKit::WindowPixel(ui, target->gameObject(), kHeight);
        const std::string x = std::to_string(std::lround(p.x)), y = std::to_string(std::lround(p.y));
        ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, x, y, "click", "1"}), 0);
        ASSERT_TRUE(FramesUntil(done))
            << "no effect of a click on " << target->gameObject()->Name() << " at " << x << "," << y;
    }
    // Selects the field with a click and types text on the keyboard.
    void Type(const engine::UIRoot::Setup& ui, engine::UIInput* input, const std::string& text) {
        Click(ui, input, [&] { return input->IsSelected(); });
        ASSERT_EQ(Xdotool({"type", "--delay", "20", text}), 0);
        ASSERT_TRUE(FramesUntil([&] { return input->Value() == text; }))
            << input->gameObject()->Name() << " holds \"" << input->Value() << "\"";
    }
    bool SceneIs(const std::string& name) const { return program->SceneName() == name; }

    // The table editor on the template the list scene opened: a new row typed into its
    // fields and saved, the file compared, and back to the list.
    void ContinueInTheTableEditor(const std::string& tempName) {
        EXPECT_EQ(CoolFramework::SetXML::TEMPNAME, tempName);
        ASSERT_TRUE(FramesUntil([&] { return SceneIs("SetXML"); }));
        auto* editor = Current<CoolFramework::SetXMLScene>("SetXML");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->shownRows().empty());
        Click(editor->ui, editor->addBtn.Get(), [&] { return editor->titObjs.size() == 2; });
        const auto field = [&](size_t column) {
            return dynamic_cast<CoolFramework::Tit1ObjClass*>(editor->titObjs.at(column).Get())->v.Get();
        };
        Type(editor->ui, field(0), "7");
        Type(editor->ui, field(1), "1,2,3");
        const std::filesystem::path table = work / "xml" / (tempName + ".xml");
        Click(editor->ui, editor->saveBtn.Get(), [&] { return std::filesystem::exists(table); });
        std::ifstream in(table);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xml>\n"
                  "<item id=\"7\" tags=\"1,2,3\"/>\n</xml>\n");
        EXPECT_EQ(editor->messageLabel->Text(), "");
        // The saved row is listed and selected once the editor has read the file again.
        ASSERT_TRUE(FramesUntil([&] { return !editor->mask->ActiveSelf(); }, 600));
        ASSERT_EQ(editor->rowButtons().size(), 1u);
        EXPECT_EQ(editor->table.chooseId, 0);

        // Ctrl+A: the typed text replaces the whole value.
        engine::UIInput* tags = field(1);
        Click(editor->ui, tags, [&] { return tags->IsSelected(); });
        ASSERT_EQ(Xdotool({"key", "ctrl+a"}), 0);
        ASSERT_TRUE(FramesUntil([&] { return tags->AllSelected(); }));
        ASSERT_EQ(Xdotool({"type", "--delay", "20", "4,5"}), 0);
        ASSERT_TRUE(FramesUntil([&] { return tags->Value() == "4,5"; })) << tags->Value();
        const auto fileText = [&] {
            std::ifstream file(table);
            return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        };
        const std::string kept = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xml>\n"
                                 "<item id=\"7\" tags=\"4,5\"/>\n</xml>\n";
        Click(editor->ui, editor->saveBtn.Get(), [&] { return fileText() == kept; });
        ASSERT_TRUE(FramesUntil([&] { return !editor->mask->ActiveSelf(); }, 600));

        // Delete, confirmed by the scripted question; Ctrl+Z brings the row back.
        Click(editor->ui, editor->deleteItembtn.Get(),
              [&] { return fileText().find("<item") == std::string::npos; });
        ASSERT_TRUE(FramesUntil([&] { return !editor->mask->ActiveSelf(); }, 600));
        EXPECT_TRUE(editor->rowButtons().empty());
        ASSERT_EQ(Xdotool({"key", "ctrl+z"}), 0);
        ASSERT_TRUE(FramesUntil([&] { return fileText() == kept; }));
        EXPECT_EQ(editor->rowButtons().size(), 1u);
        EXPECT_EQ(editor->messageLabel->Text(), "已撤销：删除第 1 行");
        Click(editor->ui, editor->backBtn.Get(), [&] { return SceneIs("TxtMain"); });
    }

    kestrel::test::TempDir root{"kestrel-tools-window"};
    std::filesystem::path work;
    std::string windowId;
    std::unique_ptr<ToolsProgram> program;
};

TEST_F(ToolsWindowTest, ChooseTheFolderMakeATemplateBehindThePasswordAndFillItsTable) {
    Start();
    ASSERT_TRUE(SceneIs("EditorMain"));

    // The work folder, from the scripted picker.
    auto* launcher = Current<CoolFramework::EditorMainScene>("EditorMain");
    ASSERT_NE(launcher, nullptr);
    Click(launcher->ui, launcher->chooseBtn.Get(), [&] { return launcher->urlTxt->Text() == work.string(); });
    EXPECT_EQ(engine::Prefs::GetString("work_url"), work.string());
    Click(launcher->ui, launcher->txtEditorBtn.Get(), [&] { return SceneIs("TxtMain"); });

    // The template list is empty; the password opens the template editor.
    auto* list = Current<CoolFramework::TxtMainScene>("TxtMain");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->templateButtons.empty());
    Click(list->ui, list->creatBtn.Get(), [&] { return list->passWordPanel->ActiveSelf(); });
    Type(list->ui, list->inputTxt.Get(), "246");
    Click(list->ui, list->okBtn.Get(), [&] { return SceneIs("CreatTemp"); });

    // A template with two columns, saved with its class.
    auto* editor = Current<CoolFramework::CreatTempScene>("CreatTemp");
    ASSERT_NE(editor, nullptr);
    Type(editor->ui, editor->tempName.Get(), "Hero");
    Type(editor->ui, editor->showName.Get(), "Heroes");
    Click(editor->ui, editor->isCreatCode.Get(), [&] { return editor->isCreatCode->Value(); });
    const std::pair<std::string, std::string> columns[] = {{"id", "0"}, {"tags", "2"}};
    for (const auto& [name, type] : columns) {
        Click(editor->ui, editor->newBtn.Get(), [&] { return editor->newPanel->ActiveSelf(); });
        Type(editor->ui, editor->newPanelTitName.Get(), name);
        Type(editor->ui, editor->newPanelType.Get(), type);
        Type(editor->ui, editor->newPanelMsg.Get(), name + " of the hero");
        const size_t before = editor->titRows.size();
        Click(editor->ui, editor->newPanelOkBtn.Get(), [&] { return editor->titRows.size() == before + 1; });
    }
    const std::filesystem::path code = work / "code" / "Hero.cs";
    Click(editor->ui, editor->creatBtn.Get(), [&] { return std::filesystem::exists(code); });
    std::ifstream in(code);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("        public int id;//id of the hero\n"), std::string::npos) << text;
    EXPECT_NE(text.find("        public int[] tags;//tags of the hero\n"), std::string::npos) << text;
    const std::string dll = (root / "Hero.dll").string();
    EXPECT_EQ(
        RunProgram({KESTREL_MCS, "-target:library", "-out:" + dll, code.string()}, {.out = Output::Null}), 0);

    // Three seconds later the template list, with the new template's button.
    ASSERT_TRUE(FramesUntil([&] { return SceneIs("TxtMain"); }, 600));
    list = Current<CoolFramework::TxtMainScene>("TxtMain");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->templateButtons.size(), 1u);
    EXPECT_EQ(CoolFramework::SceneKit::ButtonLabel(list->templateButtons[0].Get())->Text(), "Heroes");
    Click(list->ui, list->templateButtons[0].Get(), [&] { return !CoolFramework::SetXML::TEMPNAME.empty(); });
    ContinueInTheTableEditor("Hero");
}

// A long table with one faulty row, walked on the real keyboard: the fault button, End
// and PageUp, a search typed into its field; a delete confirmed by the scripted question
// and taken back with Ctrl+Z, the file compared.
TEST_F(ToolsWindowTest, ALongTableIsWalkedOnTheKeyboardAndADeleteIsTakenBack) {
    CoolFramework::XMLTempVO hero;
    hero.tempName = "Hero";
    hero.showName = "英雄";
    hero.isCreatType = 1;
    hero.typeName = "job";
    hero.typeDic["1"] = "战士";
    hero.titleList.push_back({.titName = "id", .type = 0, .isKey = 1});
    hero.titleList.push_back({.titName = "name", .type = 1, .isMust = 1});
    hero.titleList.push_back({.titName = "job", .type = 0});
    CoolFramework::EditorMain::WORKURL = work.string();
    CoolFramework::TxtMain::TEMPJSONLIST = {hero};
    ASSERT_TRUE(CoolFramework::TxtMain::creatTxt());
    CoolFramework::TxtMain::TEMPJSONLIST.clear();
    std::string rows = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xml>\n";
    for (int i = 1; i <= 200; ++i)
        rows += "<item id=\"" + std::to_string(i) + "\" name=\"名" + std::to_string(i) + "\" job=\"" +
                (i == 50 ? "9" : "1") + "\"/>\n";
    rows += "</xml>\n";
    const std::filesystem::path table = work / "xml" / "Hero.xml";
    std::filesystem::create_directories(table.parent_path());
    std::ofstream(table, std::ios::binary) << rows;
    std::ofstream(root / "data" / "prefs.json") << R"({"work_url":")" << work.string() << R"("})";
    engine::Prefs::Reload();
    std::ofstream(root / "answers.txt") << "yes\n";
    Start("Hero");
    ASSERT_TRUE(SceneIs("SetXML"));
    auto* editor = Current<CoolFramework::SetXMLScene>("SetXML");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->countLabel->Text(), "共 200 行");
    const auto fileText = [&] {
        std::ifstream file(table, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };

    Click(editor->ui, editor->nextFaultBtn.Get(), [&] { return editor->table.chooseId == 49; });
    EXPECT_EQ(editor->faultLabel->Text(), "错误 1/1：第 50 行（键 50）列“job”：类型“9”不在类型表中");
    ASSERT_EQ(Xdotool({"key", "End"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return editor->table.chooseId == 199; })) << editor->table.chooseId;
    ASSERT_EQ(Xdotool({"key", "Prior"}), 0);
    // A page is the rows the list shows, less one.
    const int page = static_cast<int>(editor->itemTable->Panel()->FinalClipRegion().w) /
                         CoolFramework::SetXMLScene::RowHeight -
                     1;
    ASSERT_TRUE(FramesUntil([&] { return editor->table.chooseId == 199 - page; })) << editor->table.chooseId;
    ASSERT_EQ(Xdotool({"key", "Home"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return editor->table.chooseId == 0; }));
    ASSERT_EQ(Xdotool({"key", "Next"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return editor->table.chooseId == page; })) << editor->table.chooseId;

    Type(editor->ui, editor->searchInput.Get(), "19");
    ASSERT_TRUE(FramesUntil([&] { return editor->countLabel->Text() == "共 200 行，显示 12 行"; }))
        << editor->countLabel->Text();
    Click(editor->ui, editor->rowButtons().front(), [&] { return editor->table.chooseId == 18; });
    Click(editor->ui, editor->deleteItembtn.Get(),
          [&] { return fileText().find("name=\"名19\"") == std::string::npos; });
    ASSERT_TRUE(FramesUntil([&] { return !editor->mask->ActiveSelf(); }, 600));
    ASSERT_EQ(Xdotool({"key", "ctrl+z"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return fileText() == rows; }));
    EXPECT_EQ(editor->messageLabel->Text(), "已撤销：删除第 19 行");
}

} // namespace
