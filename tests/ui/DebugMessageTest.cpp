// The on-screen debug console: which console is Instance, the two buttons, the tint.
#include "ui/DebugMessage.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using CoolFramework::DebugMessage;

namespace {

// Builds consoles by hand under a UI root and presses their buttons with clicks injected at screen
// pixels, so the wiring made in Start is tested along with the handlers.
class DebugMessageTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        CaptureLog();
        // Has to agree with ScreenOf, which takes pixel (360, 640) as the centre of the screen.
        Screen::SetSize(720, 1280);
        StartEngine();
        ui = UIRoot::Create();
    }
    GameObject* Button(const char* name, Vector3 pos) {
        GameObject* go = GameObject::Create(name, ui.root->transform());
        go->SetLayer(UIRoot::DefaultLayer);
        go->transform()->SetLocalPosition(pos);
        // The sprite's area is what an injected click must land in: 50 units to each side of the
        // centre and 30 above and below.
        go->AddComponent<UISprite>()->SetDimensions(100, 60);
        return go;
    }
    // A console wired like the scene's: panel with label, log and clear buttons.
    DebugMessage* MakeConsole(const char* name, Vector3 logPos = {0, 0, 0}, Vector3 clearPos = {200, 0, 0}) {
        GameObject* go = GameObject::Create(name, ui.root->transform());
        // The panel, label and button pointers belong to the fixture and are overwritten on each
        // call, so they refer to the console made last.
        panel = GameObject::Create("LogPanel", go->transform());
        label = GameObject::Create("LogLabel", panel->transform())->AddComponent<UILabel>();
        label->SetText("旧的内容");
        logBtn = Button("LogBtn", logPos);
        clearBtn = Button("ClearBtn", clearPos);
        // Switched off before the component is added, so that it does not wake until its four
        // references are set.
        go->SetActive(false);
        auto* console = go->AddComponent<DebugMessage>();
        console->showLogGO = panel;
        console->showLogLabel = label;
        console->logBtn = logBtn;
        console->clearBtn = clearBtn;
        go->SetActive(true); // wakes here
        return console;
    }
    // Screen pixel of a UI-local point on the 720 x 1280 reference screen.
    static Vector2 ScreenOf(Vector3 local) { return {360 + local.x, 640 + local.y}; }

    UIRoot::Setup ui;
    GameObject *panel = nullptr, *logBtn = nullptr, *clearBtn = nullptr;
    UILabel* label = nullptr;
};

TEST_F(DebugMessageTest, InstanceIsTheConsoleThatWokeLast) {
    EXPECT_EQ(DebugMessage::Instance(), nullptr);
    DebugMessage* first = MakeConsole("First");
    EXPECT_EQ(DebugMessage::Instance(), first);
    DebugMessage* second = MakeConsole("Second");
    EXPECT_EQ(DebugMessage::Instance(), second);
    // Instance becomes null here although the first console is still alive: there is no fallback
    // to an earlier one, and only a later wake fills it again, as the third console shows.
    Object::DestroyImmediate(second->gameObject());
    EXPECT_EQ(DebugMessage::Instance(), nullptr) << "not the earlier console: none woke after it went";
    Object::DestroyImmediate(first->gameObject());
    EXPECT_EQ(DebugMessage::Instance(), nullptr);
    DebugMessage* third = MakeConsole("Third");
    EXPECT_EQ(DebugMessage::Instance(), third);
}

TEST_F(DebugMessageTest, LogButtonTogglesThePanelAndClearEmptiesTheLabel) {
    DebugMessage* console = MakeConsole("Console", {-200, 300, 0}, {200, 300, 0});
    engine->StepFrames(1); // Start wires the buttons
    ASSERT_TRUE(panel->ActiveSelf());

    // Local (-200, 300) is pixel (160, 940). The clear button lies 400 pixels to the right, well
    // outside this button's 100 pixel width.
    ui.uiCamera->InjectClick(ScreenOf({-200, 300, 0}));
    EXPECT_FALSE(panel->ActiveSelf());
    ui.uiCamera->InjectClick(ScreenOf({-200, 300, 0}));
    EXPECT_TRUE(panel->ActiveSelf());

    console->Print("一行普通日志");
    console->Error("一行错误日志");
    EXPECT_EQ(label->Text(), "旧的内容") << "Print and Error have no visible effect";
    ui.uiCamera->InjectClick(ScreenOf({200, 300, 0}));
    // The label and the console's own text are checked separately, since the console could empty
    // one and leave the other.
    EXPECT_EQ(label->Text(), "");
    EXPECT_EQ(console->Text(), "");
}

TEST_F(DebugMessageTest, SetColorTintsTheLogButtonSprite) {
    DebugMessage* console = MakeConsole("Console");
    // Called without stepping a frame, so the tint must work before Start has run.
    console->SetColor({1, 0, 0, 0.5f});
    EXPECT_EQ(logBtn->GetComponent<UISprite>()->GetColor(), Color(1, 0, 0, 0.5f));
    // The clear button keeps the white it started with, so the tint is limited to the log button.
    EXPECT_EQ(clearBtn->GetComponent<UISprite>()->GetColor(), Color::White());
}

// The component is added to an active object with none of its references set, so waking, Start and
// the handlers all have to cope with null. The handlers are called directly because there are no
// buttons to click. The console still becomes Instance.
TEST_F(DebugMessageTest, MissingSceneReferencesAreHarmless) {
    GameObject* go = GameObject::Create("Bare");
    auto* console = go->AddComponent<DebugMessage>();
    engine->StepFrames(1);
    console->SetColor(Color::Red());
    console->OnShowLog(nullptr);
    console->OnClear(nullptr);
    EXPECT_EQ(DebugMessage::Instance(), console);
}

} // namespace
