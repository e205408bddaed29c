// The tools program headless: it starts at the launcher, and a scene's request takes it
// to the next scene between frames, with the previous scene's objects gone.
#include "apps/kestrel-tools/ToolsProgram.h"
#include "apps/kestrel-tools/ToolsOptions.h"

#include "tests/support/TempDir.h"
#include "tools/EditorMain.h"
#include "tools/scenes/EditorMainScene.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SceneKit.h"
#include "tools/scenes/SetXMLScene.h"
#include "tools/scenes/TxtMainScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

using CoolFramework::EditorMainScene;
using CoolFramework::TxtMainScene;

// Fixture that runs the whole program without a window in a temp folder of its own. SetUp only
// fills the options and points the preferences at that folder. A test may then change either
// before it calls Start, which builds the program and shows the first scene. After that a test
// drives the program through Click and Frame and looks scene objects up by name.
class ToolsProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        log = engine::LogCapture::Install();
        engine::Prefs::SetFile((root / "data" / "prefs.json").string());
        engine::Prefs::Reload();
        options.display = DisplayFlags::Display::Headless;
        options.persistentData = (root / "data").string();
    }
    // The program goes first, while the log capture is still installed. The result of Take is
    // dropped on purpose: a scene request still pending is static state and would otherwise reach
    // the next test's program.
    void TearDown() override {
        program.reset();
        CoolFramework::SceneChange::Take();
        log->Uninstall();
        engine::Log::SetStderrEnabled(true);
    }
    // Options and preferences must be set before this call. A failed assertion here returns from
    // Start only, not from the test that called it.
    void Start() {
        program = std::make_unique<ToolsProgram>(options, std::make_shared<engine::ManualClock>());
        ASSERT_TRUE(program->Show(program->StartScene()));
        Frame();
    }
    // Scene changes happen in BetweenFrames, before the step. A request made during a step
    // therefore waits for the next call of Frame.
    void Frame() {
        program->BetweenFrames();
        program->GetEngine().StepFrames(1);
    }
    // Gives null both when no object has that name and when the object lacks the component. The
    // pointer is good only until the scene changes.
    template <class Scene> Scene* Find(const char* name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        return go ? go->GetComponent<Scene>() : nullptr;
    }
    // Runs the one frame that handles the click. If the button asks for another scene, the caller
    // needs one more Frame to arrive there.
    void Click(const engine::UIRoot::Setup& ui, engine::Behaviour* b) {
        program->Input()->InjectClick(CoolFramework::SceneKit::ScreenPixel(ui, b->gameObject()));
        Frame();
    }

    // Declared first, so it is destroyed last, after everything that may still use the folder.
    kestrel::test::TempDir root{"kestrel-tools-program"};
    std::shared_ptr<engine::LogCapture> log;
    ToolsOptions options;
    // Null until Start; TearDown's reset is harmless for a test that never starts the program.
    std::unique_ptr<ToolsProgram> program;
};

TEST_F(ToolsProgramTest, StartsAtTheLauncherAndMovesBetweenScenesAsTheyAsk) {
    Start();
    EXPECT_EQ(program->SceneName(), "EditorMain");
    EditorMainScene* launcher = Find<EditorMainScene>("EditorMain");
    ASSERT_NE(launcher, nullptr);
    // The program's input has to follow the current scene's camera, because Click injects through
    // it.
    EXPECT_EQ(program->Input(), launcher->ui.uiCamera);

    Click(launcher->ui, launcher->txtEditorBtn.Get());
    Frame();
    EXPECT_EQ(program->SceneName(), "TxtMain");
    EXPECT_EQ(engine::GameObject::Find("EditorMainRoot"), nullptr);
    TxtMainScene* list = Find<TxtMainScene>("TxtMain");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(program->Input(), list->ui.uiCamera);

    // A scene the program does not have keeps the current one.
    CoolFramework::SceneChange::Request("NoSuchScene");
    // One frame is enough here: the request is already pending when BetweenFrames runs.
    Frame();
    EXPECT_EQ(program->SceneName(), "TxtMain");
    EXPECT_TRUE(log->Contains("kestrel-tools: no scene NoSuchScene; staying in TxtMain"));

    Click(list->ui, list->backBtn.Get());
    Frame();
    EXPECT_EQ(program->SceneName(), "EditorMain");
    // Looked up again because the first launcher was destroyed with its scene.
    launcher = Find<EditorMainScene>("EditorMain");
    ASSERT_NE(launcher, nullptr);
    Click(launcher->ui, launcher->mapEditorBtn.Get());
    Frame();
    EXPECT_EQ(program->SceneName(), "MapEditor");
    EXPECT_EQ(engine::GameObject::Find("EditorMainRoot"), nullptr);

    // The editor's view is open (its objects woke only when the scene was in place), and
    // its Back leaves nothing of it behind, a second visit included.
    for (int visit = 0; visit < 2; ++visit) {
        engine::GameObject* view = engine::GameObject::Find("MapEditorView");
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->ActiveInHierarchy());
        engine::GameObject* back = view->FindChild("backBtn");
        ASSERT_NE(back, nullptr);
        // No scene setup is at hand for this view, so the click position comes from the input's
        // own camera and the button's world position.
        engine::Camera* camera = program->Input()->gameObject()->GetComponent<engine::Camera>();
        ASSERT_NE(camera, nullptr);
        const engine::Vector3 at = camera->WorldToScreenPoint(back->transform()->Position());
        program->Input()->InjectClick({at.x, at.y});
        Frame();
        Frame();
        EXPECT_EQ(program->SceneName(), "EditorMain");
        EXPECT_EQ(engine::GameObject::Find("MapEditorRoot"), nullptr);
        launcher = Find<EditorMainScene>("EditorMain");
        ASSERT_NE(launcher, nullptr);
        // Only the first visit reopens the editor, so the second one ends the test at the
        // launcher.
        if (visit == 0) {
            Click(launcher->ui, launcher->mapEditorBtn.Get());
            Frame();
            ASSERT_EQ(program->SceneName(), "MapEditor");
        }
    }
}

TEST_F(ToolsProgramTest, ATableSceneAskedForDirectlyWorksInTheStoredFolder) {
    std::filesystem::create_directories(root / "work");
    // Stored before Start, since this run skips the launcher and the folder can come only from the
    // preferences.
    engine::Prefs::SetString("work_url", (root / "work").string());
    options.scene = "TxtMain";
    Start();
    EXPECT_EQ(program->SceneName(), "TxtMain");
    EXPECT_EQ(CoolFramework::EditorMain::WORKURL, (root / "work").string());
}

TEST_F(ToolsProgramTest, TableOpensTheTableEditorOnThatTemplate) {
    std::string error;
    const char* table[] = {"kestrel-tools", "--table", "Hero", "--row", "5", "--headless"};
    const std::optional<ToolsOptions> parsed = ParseToolsOptions(6, table, error);
    ASSERT_TRUE(parsed) << error;
    // No --scene was given: --table alone selects the table editor.
    EXPECT_EQ(parsed->scene, "SetXML");
    const char* both[] = {"kestrel-tools", "--scene", "TxtMain", "--table", "Hero"};
    EXPECT_FALSE(ParseToolsOptions(5, both, error));
    EXPECT_EQ(error, "--table opens the table editor, not TxtMain");
    const char* rowAlone[] = {"kestrel-tools", "--row", "2"};
    EXPECT_FALSE(ParseToolsOptions(3, rowAlone, error));
    EXPECT_EQ(error, "--row goes with --table");
    // -h asks for the usage, except as another flag's value.
    const char* help[] = {"kestrel-tools", "--headless", "-h"};
    ASSERT_TRUE(ParseToolsOptions(3, help, error));
    EXPECT_TRUE(ParseToolsOptions(3, help, error)->help);
    const char* openDashH[] = {"kestrel-tools", "--open", "-h"};
    const std::optional<ToolsOptions> open = ParseToolsOptions(3, openDashH, error);
    ASSERT_TRUE(open) << error;
    EXPECT_FALSE(open->help);
    EXPECT_EQ(open->openMap, "-h");

    std::filesystem::create_directories(root / "work");
    // A template with a single key column, id. The temporary stream closes at the end of the
    // statement, so the file is complete before the program starts.
    std::ofstream(root / "work" / "txtTemp.work")
        << R"({"len":1,"temp0":{"tempName":"Hero","showName":"英雄","isCreatCode":0,"isCreatType":0,)"
           R"("typeName":"","typeNum":0,"isCreatChildType":0,"childTypeName":"","childTypeNum":"","num":1,)"
           R"("tit0":{"titName":"id","showTitName":"","type":0,"msg":"","mrValue":"","isMust":1,"isMore":0,)"
           R"("isKey":1,"biaoName":""}}})";
    std::filesystem::create_directories(root / "work" / "xml");
    std::ofstream(root / "work" / "xml" / "Hero.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml>\n<item id=\"3\"/>\n<item id=\"5\"/>\n</xml>\n";
    engine::Prefs::SetString("work_url", (root / "work").string());
    // Only these three are copied, which keeps the headless display and temp data folder from
    // SetUp.
    options.scene = parsed->scene;
    options.table = parsed->table;
    options.row = parsed->row;
    Start();
    auto* editor = Find<CoolFramework::SetXMLScene>("SetXML");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->table.xmlTempVO.tempName, "Hero");
    // chooseId is a position, not a key: the file holds keys 3 and 5 at positions 0 and 1, so
    // --row 5 gives 1.
    EXPECT_EQ(editor->table.chooseId, 1) << "the row of key 5 is open";
    EXPECT_EQ(editor->titObjs.size(), 1u);
    // The requested key is static and is emptied once used, so opening the editor later does not
    // jump to that row again.
    EXPECT_EQ(CoolFramework::SetXMLScene::OpenRowKey, "") << "once";
    // Static too, and it outlives the program; cleared so that later tests do not start with Hero
    // chosen.
    CoolFramework::SetXML::TEMPNAME.clear();
}

TEST_F(ToolsProgramTest, AnUnknownSceneIsRefusedAtTheStart) {
    options.scene = "Nowhere";
    // The constructor itself must throw, before any scene is shown. The inner catch checks the
    // message and rethrows, so that EXPECT_THROW still sees the exception type.
    EXPECT_THROW(
        {
            try {
                ToolsProgram p(options);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "no scene Nowhere");
                throw;
            }
        },
        std::runtime_error);
}

} // namespace
