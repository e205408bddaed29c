// The widget gallery: one screen showing every widget of the toolkit with Chinese text,
// laid out on the 720 x 1280 reference. Tests render it headless and look at pixels;
// people open it in a window to try the widgets.
#pragma once

#include "engine/ui/UIRoot.h"

#include <memory>

namespace engine {
class GameObject;
class UIAtlas;
class UIButton;
class UIInput;
class UILabel;
class UIPopupList;
class UIScrollView;
class UISlider;
class UISprite;
class UISpriteAnimation;
class UITexture;
class UIToggle;
class UIProgressBar;
class UIWrapContent;
class VideoPlayer;
} // namespace engine

namespace CoolFramework {
class DebugMessage;
} // namespace CoolFramework

namespace gallery {

struct Gallery {
    engine::UIRoot::Setup ui;
    std::shared_ptr<engine::UIAtlas> atlas;
    engine::UILabel* title = nullptr;
    engine::UILabel* clickCount = nullptr;
    engine::UIButton* okButton = nullptr;
    engine::UISprite* filledBar = nullptr;  // horizontal fill, 65 %
    engine::UISprite* radialFill = nullptr; // radial fill, 40 %
    engine::UITexture* picture = nullptr;
    // A raw image showing the frames of a video player, fed a new frame every frame: a
    // white bar 5 columns wide, centred on column 10 + frame number (mod 64), over blue;
    // 64 x 48 pixels.
    engine::UITexture* video = nullptr;
    engine::VideoPlayer* videoPlayer = nullptr;
    engine::UIInput* input = nullptr;
    engine::UIToggle* toggles[3] = {};
    engine::UIPopupList* popup = nullptr;
    engine::UISlider* slider = nullptr;
    engine::UIProgressBar* progress = nullptr;
    engine::UILabel* progressLabel = nullptr;
    engine::UIScrollView* scrollView = nullptr;
    engine::UIWrapContent* wrap = nullptr;
    engine::UILabel* dropResult = nullptr;
    engine::UISpriteAnimation* animation = nullptr;
    // The debug console: "日志" (bottom left) shows and hides its panel over the middle of
    // the screen (hidden at first), "清空" (bottom right) empties its text.
    CoolFramework::DebugMessage* console = nullptr;
    engine::GameObject* consolePanel = nullptr;
    engine::UILabel* consoleLabel = nullptr;
};

// Builds the gallery in the active scene.
Gallery BuildGallery();

} // namespace gallery
