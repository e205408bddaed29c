// The tools program headless: it starts at the launcher, and a scene's request takes it
// to the next scene between frames, with the previous scene's objects gone.
#include "apps/kestrel-tools/ToolsProgram.h"

#include "tools/EditorMain.h"
#include "tools/scenes/EditorMainScene.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SceneKit.h"
#include "tools/scenes/TxtMainScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

namespace {

using CoolFramework::EditorMainScene;
using CoolFramework::TxtMainScene;

class ToolsProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrel-tools-program-XXXXXX";
        root = mkdtemp(pattern);
        engine::Log::SetStderrEnabled(false);
        log = engine::LogCapture::Install();
        engine::Prefs::SetFile((root / "data" / "prefs.json").string());
        engine::Prefs::Reload();
        options.display = DisplayFlags::Display::Headless;
        options.persistentData = (root / "data").string();
    }
    void TearDown() override {
        program.reset();
        CoolFramework::SceneChange::Take();
        log->Uninstall();
        engine::Log::SetStderrEnabled(true);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Start() {
        program = std::make_unique<ToolsProgram>(options, std::make_shared<engine::ManualClock>());
        ASSERT_TRUE(program->Show(program->StartScene()));
        Frame();
    }
    void Frame() {
        program->BetweenFrames();
        program->GetEngine().StepFrames(1);
    }
    template <class Scene> Scene* Find(const char* name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        return go ? go->GetComponent<Scene>() : nullptr;
    }
    void Click(const engine::UIRoot::Setup& ui, engine::Behaviour* b) {
        program->Input()->InjectClick(CoolFramework::SceneKit::ScreenPixel(ui, b->gameObject()));
        Frame();
    }

    std::filesystem::path root;
    std::shared_ptr<engine::LogCapture> log;
    ToolsOptions options;
    std::unique_ptr<ToolsProgram> program;
};

TEST_F(ToolsProgramTest, StartsAtTheLauncherAndMovesBetweenScenesAsTheyAsk) {
    Start();
    EXPECT_EQ(program->SceneName(), "EditorMain");
    EditorMainScene* launcher = Find<EditorMainScene>("EditorMain");
    ASSERT_NE(launcher, nullptr);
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
    Frame();
    EXPECT_EQ(program->SceneName(), "TxtMain");
    EXPECT_TRUE(log->Contains("kestrel-tools: no scene NoSuchScene; staying in TxtMain"));

    Click(list->ui, list->backBtn.Get());
    Frame();
    EXPECT_EQ(program->SceneName(), "EditorMain");
    launcher = Find<EditorMainScene>("EditorMain");
    ASSERT_NE(launcher, nullptr);
    Click(launcher->ui, launcher->mapEditorBtn.Get());
    Frame();
    EXPECT_EQ(program->SceneName(), "MapEditor");
    EXPECT_EQ(engine::GameObject::Find("EditorMainRoot"), nullptr);
}

TEST_F(ToolsProgramTest, ATableSceneAskedForDirectlyWorksInTheStoredFolder) {
    std::filesystem::create_directories(root / "work");
    engine::Prefs::SetString("work_url", (root / "work").string());
    options.scene = "TxtMain";
    Start();
    EXPECT_EQ(program->SceneName(), "TxtMain");
    EXPECT_EQ(CoolFramework::EditorMain::WORKURL, (root / "work").string());
}

TEST_F(ToolsProgramTest, AnUnknownSceneIsRefusedAtTheStart) {
    options.scene = "Nowhere";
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
