/*
 * Builds the start screen's object tree in code and hands back the Main component at its centre.
 * Main's object goes under the UI root first; then each part is created beneath it, sized, given
 * its place and depth, and stored in the Main field that other code uses to reach it. Two progress
 * displays are made: a plain filled sprite under Progress, and a slider under loading, which
 * starts inactive. The last step puts the finished tree on the UI root's layer.
 */
#include "launcher/StartScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "launcher/HotLoadUI.h"
#include "launcher/Main.h"

namespace {

// Sets the object itself before going down into its children, so the whole subtree ends on one
// layer. go must not be null.
void SetLayerRecursively(engine::GameObject* go, int layer) {
    go->SetLayer(layer);
    for (const auto& child : go->Children())
        SetLayerRecursively(child.get(), layer);
}

// Depths: background 0, displays 2-3, mask 5, popup 10-11 (drawn in that order).
engine::UILabel* AddLabel(engine::Transform* parent, const char* name, engine::Vector3 position, int size,
                          int depth = 3) {
    auto* go = engine::GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    auto* label = go->AddComponent<engine::UILabel>();
    label->SetDepth(depth);
    label->SetFontSize(size);
    // The height follows the font size: size 22 gives a label of 600 by 30.
    label->SetDimensions(600, size + 8);
    return label;
}

} // namespace

Main* BuildStartScene() {
    // The root, its panel and the UI camera; GetUIRootScale reads the root's scale.
    engine::UIRoot::Setup ui = engine::UIRoot::Create();
    engine::GameObject* root = ui.root;
    auto* mainGo = engine::GameObject::Create("Main", root->transform());
    // Main is attached before its parts exist, so its references fill up one by one below and
    // nothing that runs during AddComponent can count on them.
    auto* main = mainGo->AddComponent<Main>();
    engine::Transform* at = mainGo->transform();

    auto* back = engine::GameObject::Create("startBack", at);
    // No depth is set here, so the background sits at the bottom only through the texture's
    // default depth.
    back->AddComponent<engine::UITexture>()->SetDimensions(720, 1280);
    main->startBack = back;

    auto* top = engine::GameObject::Create("topPanel", at);
    auto* panel = top->AddComponent<engine::UIPanel>();
    panel->SetClipping(engine::UIPanel::Clipping::SoftClip);
    // The two labels are 30 high and 40 apart, so together they take 70 of the 120 units of clip
    // height.
    panel->SetBaseClipRegion({0, 0, 720, 120});
    main->topPanel = top;
    main->banbenLab = AddLabel(top->transform(), "banbenLab", {0, 20, 0}, 22);
    main->localVerLabel = AddLabel(top->transform(), "localVerLabel", {0, -20, 0}, 22);

    auto* progress = engine::GameObject::Create("Progress", at);
    progress->transform()->SetLocalPosition({0, -500, 0});
    auto* fill =
        engine::GameObject::Create("ProgressBar", progress->transform())->AddComponent<engine::UISprite>();
    fill->SetType(engine::UISprite::Type::Filled);
    fill->SetDimensions(600, 24);
    fill->SetFillAmount(0);
    fill->SetDepth(2);
    main->Progress = progress;
    // ProgressBar, this sprite, and progressBar, the slider set further down, are different fields
    // whose names differ only in case.
    main->ProgressBar = fill;
    main->ProgressText = AddLabel(progress->transform(), "ProgressText", {0, 40, 0}, 24);

    auto* loading = engine::GameObject::Create("loading", at);
    loading->AddComponent<CoolFramework::HotLoadUI>();
    loading->SetActive(false);
    main->loadingUI = loading;
    main->inPregressLab = AddLabel(loading->transform(), "inPregressLab", {0, -420, 0}, 26);
    main->desLabel = AddLabel(loading->transform(), "desLabel", {-200, -470, 0}, 22);
    main->progressLabel = AddLabel(loading->transform(), "progressLabel", {0, -470, 0}, 22);
    main->speed = AddLabel(loading->transform(), "speed", {200, -470, 0}, 22);
    auto* sliderGo = engine::GameObject::Create("progressBar", loading->transform());
    sliderGo->transform()->SetLocalPosition({0, -520, 0});
    auto* track = sliderGo->AddComponent<engine::UISprite>();
    track->SetDepth(2);
    track->SetDimensions(600, 20);
    auto* sliderFill =
        engine::GameObject::Create("Foreground", sliderGo->transform())->AddComponent<engine::UISprite>();
    sliderFill->SetType(engine::UISprite::Type::Filled);
    sliderFill->SetDimensions(600, 20);
    // One above the track's depth of 2, so the fill is drawn over it.
    sliderFill->SetDepth(3);
    auto* slider = sliderGo->AddComponent<engine::UISlider>();
    slider->SetForeground(sliderFill);
    // Set after the foreground, so the fill is already attached when the slider takes its starting
    // value.
    slider->SetValue(0);
    main->progressBar = slider;

    auto* mask = engine::GameObject::Create("videoMask", at);
    auto* maskSprite = mask->AddComponent<engine::UISprite>();
    maskSprite->SetDimensions(720, 1280);
    // Above the background and both progress displays, which stop at 3, but below the popup, so a
    // message can still be seen over the mask.
    maskSprite->SetDepth(5);
    main->videoMask = mask;

    auto* popup = engine::GameObject::Create("PopUp", at);
    auto* popupSprite = popup->AddComponent<engine::UISprite>();
    popupSprite->SetDimensions(560, 320);
    popupSprite->SetDepth(10);
    main->PopUpGo = popup;
    // Passes depth 11 because the default of 3 would put the text behind both the popup's sprite
    // at 10 and the mask at 5.
    main->PopUpLabel = AddLabel(popup->transform(), "PopUpLabel", {0, 40, 0}, 26, 11);
    auto* button = engine::GameObject::Create("PopUpBtn", popup->transform());
    button->transform()->SetLocalPosition({0, -100, 0});
    auto* buttonSprite = button->AddComponent<engine::UISprite>();
    buttonSprite->SetDimensions(200, 64);
    buttonSprite->SetDepth(11);
    button->AddComponent<engine::UIButton>();
    main->PopUpBtn = button;
    // Has to stay after the last part is created: the walk reaches only children that exist now,
    // and a part added later would not get the UI layer from it.
    SetLayerRecursively(mainGo, ui.uiRoot->gameObject()->Layer());
    return main;
}
