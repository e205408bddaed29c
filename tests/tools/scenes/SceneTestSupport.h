// The table tools' scenes headless, for the scene suites: a device, an engine on a
// manual clock, a temporary work folder (EditorMain::WORKURL) and persistent-data folder
// (preferences, the tools' settings), scripted folder choosers, no edit password in the
// environment, and helpers that click and type through the real UI camera.
#pragma once

#include "tests/support/HeadlessEngineFixture.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/EditorMain.h"
#include "tools/TxtMain.h"
#include "tools/dialogs/FileDialogs.h"
#include "tools/dialogs/ScriptedDialogs.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SceneKit.h"
#include "tools/scenes/ToolsPassword.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIInput.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace scenetest {

// The whole-file helpers of the table-tool tests.
inline constexpr auto* ReadText = &tooltest::readText;
inline constexpr auto* WriteText = &tooltest::writeText;

// A template list of n templates "T0".."Tn-1" shown as "表0".., without columns.
inline std::string TemplateList(int n) {
    std::string text = "{\"len\":" + std::to_string(n);
    for (int i = 0; i < n; ++i)
        text += ",\"temp" + std::to_string(i) + "\":{\"tempName\":\"T" + std::to_string(i) +
                "\",\"showName\":\"表" + std::to_string(i) +
                "\",\"isCreatCode\":0,\"isCreatType\":0,\"typeName\":\"\",\"typeNum\":0,"
                "\"isCreatChildType\":0,\"childTypeName\":\"\",\"childTypeNum\":\"\",\"num\":0}";
    return text + "}";
}

class SceneFixture : public kestrel::test::HeadlessEngineFixture {
protected:
    static constexpr int kWidth = 1600, kHeight = 900;

    void SetUp() override {
        work = root / "work";
        data = root / "data";
        std::filesystem::create_directories(data);
        Open(kWidth, kHeight, {.screenWidth = kWidth, .screenHeight = kHeight});
        unsetenv(CoolFramework::ToolsPassword::EnvironmentVariable);
        engine::Paths::Configure({.persistentDataPath = data.string()});
        engine::Prefs::SetFile((data / "prefs.json").string());
        engine::Prefs::Reload();
        CoolFramework::EditorMain::WORKURL = work.string();
        CoolFramework::TxtMain::TEMPJSONLIST.clear();
        dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
        CoolFramework::FileDialogs::Install(dialogs);
        CoolFramework::SceneChange::Take();
    }
    void TearDown() override {
        engine.reset();
        CoolFramework::FileDialogs::Install(nullptr);
        CoolFramework::SceneChange::Take();
        device.reset();
        unsetenv(CoolFramework::ToolsPassword::EnvironmentVariable);
        CoolFramework::TxtMain::TEMPJSONLIST.clear();
        // Leaves the reader's state for the next test as a fresh start has it.
        CoolFramework::EditorMain::WORKURL = (root / "none").string();
        CoolFramework::TxtMain::readFile();
        HeadlessEngineFixture::TearDown();
    }

    void Step(int frames = 1) { engine->StepFrames(frames); }

    // A release over the object's centre, through the UI camera of ui.
    void Click(const engine::UIRoot::Setup& ui, engine::GameObject* go) {
        ASSERT_TRUE(go->ActiveInHierarchy()) << go->Name() << " is hidden";
        const engine::Vector2 at = CoolFramework::SceneKit::ScreenPixel(ui, go);
        ASSERT_EQ(ui.uiCamera->Raycast(at), go) << "something covers " << go->Name();
        ui.uiCamera->InjectClick(at);
        Step();
    }
    void Click(const engine::UIRoot::Setup& ui, engine::Behaviour* b) { Click(ui, b->gameObject()); }
    // Selects the input with a click, empties it and types text.
    void Type(const engine::UIRoot::Setup& ui, engine::UIInput* input, const std::string& text) {
        Click(ui, input);
        ASSERT_TRUE(input->IsSelected()) << input->gameObject()->Name();
        input->SetValue("");
        ui.uiCamera->InjectText(text);
        Step();
    }
    std::string Errors() const {
        std::string all;
        for (const auto& text : log->Texts(engine::LogLevel::Error))
            all += text + "\n";
        return all;
    }
    static std::string Requested() { return CoolFramework::SceneChange::Take().value_or(""); }

    kestrel::test::TempDir root{"kestrel-scenes"};
    std::filesystem::path work, data;
    std::shared_ptr<CoolFramework::ScriptedDialogs> dialogs;
};

} // namespace scenetest
