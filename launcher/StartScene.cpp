#include "launcher/StartScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/WidgetKit.h"
#include "launcher/HotLoadUI.h"
#include "launcher/Main.h"

namespace {

using engine::WidgetKit::Child;
using engine::WidgetKit::Sprite;

// Depths: background 0, displays 2-3, mask 5, popup 10-11 (drawn in that order).
engine::UILabel* AddLabel(engine::GameObject* parent, const char* name, engine::Vector3 position, int size,
                          int depth = 3) {
    return engine::WidgetKit::Label(Child(parent, name, position), "", size, 600, size + 8,
                                    engine::Color::White(), depth);
}

} // namespace

Main* BuildStartScene() {
    // The root, its panel and the UI camera; GetUIRootScale reads the root's scale.
    engine::UIRoot::Setup ui = engine::UIRoot::Create();
    engine::GameObject* root = ui.root;
    engine::GameObject* mainGo = Child(root, "Main");
    auto* main = mainGo->AddComponent<Main>();

    engine::GameObject* back = Child(mainGo, "startBack");
    back->AddComponent<engine::UITexture>()->SetDimensions(720, 1280);
    main->startBack = back;

    engine::GameObject* top = Child(mainGo, "topPanel");
    auto* panel = top->AddComponent<engine::UIPanel>();
    panel->SetClipping(engine::UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 720, 120});
    main->topPanel = top;
    main->banbenLab = AddLabel(top, "banbenLab", {0, 20, 0}, 22);
    main->localVerLabel = AddLabel(top, "localVerLabel", {0, -20, 0}, 22);

    engine::GameObject* progress = Child(mainGo, "Progress", {0, -500, 0});
    engine::UISprite* fill = Sprite(Child(progress, "ProgressBar"), 600, 24, engine::Color::White(), 2);
    fill->SetType(engine::UISprite::Type::Filled);
    fill->SetFillAmount(0);
    main->Progress = progress;
    main->ProgressBar = fill;
    main->ProgressText = AddLabel(progress, "ProgressText", {0, 40, 0}, 24);

    engine::GameObject* loading = Child(mainGo, "loading");
    loading->AddComponent<CoolFramework::HotLoadUI>();
    loading->SetActive(false);
    main->loadingUI = loading;
    main->inPregressLab = AddLabel(loading, "inPregressLab", {0, -420, 0}, 26);
    main->desLabel = AddLabel(loading, "desLabel", {-200, -470, 0}, 22);
    main->progressLabel = AddLabel(loading, "progressLabel", {0, -470, 0}, 22);
    main->speed = AddLabel(loading, "speed", {200, -470, 0}, 22);
    engine::GameObject* sliderGo = Child(loading, "progressBar", {0, -520, 0});
    Sprite(sliderGo, 600, 20, engine::Color::White(), 2);
    engine::UISprite* sliderFill = Sprite(Child(sliderGo, "Foreground"), 600, 20, engine::Color::White(), 3);
    sliderFill->SetType(engine::UISprite::Type::Filled);
    auto* slider = sliderGo->AddComponent<engine::UISlider>();
    slider->SetForeground(sliderFill);
    slider->SetValue(0);
    main->progressBar = slider;

    engine::GameObject* mask = Child(mainGo, "videoMask");
    Sprite(mask, 720, 1280, engine::Color::White(), 5);
    main->videoMask = mask;

    engine::GameObject* popup = Child(mainGo, "PopUp");
    Sprite(popup, 560, 320, engine::Color::White(), 10);
    main->PopUpGo = popup;
    main->PopUpLabel = AddLabel(popup, "PopUpLabel", {0, 40, 0}, 26, 11);
    engine::GameObject* button = Child(popup, "PopUpBtn", {0, -100, 0});
    Sprite(button, 200, 64, engine::Color::White(), 11);
    button->AddComponent<engine::UIButton>();
    main->PopUpBtn = button;
    // Everything under Main, including what its components made, draws with the UI camera.
    mainGo->SetLayerRecursively(ui.uiRoot->gameObject()->Layer());
    return main;
}
