// WidgetKit: plain functions that build the common widgets under a parent object — a
// child on the parent's layer, sprites, labels, framed buttons, text inputs, toggles,
// scroll bars and clipping panels — so every scene builds its screens from the same
// pieces. A scene states its looks (colours, depths, atlas sprites); the kit does the
// wiring.
//
//   using namespace engine::WidgetKit;
//   const Look frame{.atlas = atlas, .sprite = "frame", .type = UISprite::Type::Sliced,
//                    .color = Color::White(), .depth = 5};
//   UIButton* ok = Button(root, "okBtn", {0, -100, 0}, "确定", 140, 36, frame, {.fontSize = 20});
//   ok->onClick = [] { ... };
//   UILabel* title = TextLine(root, "title", {0, 120, 0}, "新建地图", 26, 300, 40, Color::White(), 2);
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UISprite.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

class GameObject;
class UIAtlas;
class UIButton;
class UIInput;
class UIPanel;
class UIScrollBar;
class UIToggle;

namespace WidgetKit {

// How a control's background is drawn: a sprite on the control's object, from the atlas
// when one is given, else a solid rectangle; with a face colour, also a solid face one
// pixel inside it, in the child "Face" one depth above (the part a button tints).
struct Look {
    std::shared_ptr<UIAtlas> atlas;
    std::string sprite;
    UISprite::Type type = UISprite::Type::Simple;
    Color color = Color::White();
    int depth = 5;
    std::optional<Color> face;
};

// How a control's text is drawn: its label is inset pixels narrower than the control.
struct TextLook {
    int fontSize = 20;
    Color color = Color::Black();
    int depth = 6;
    int inset = 8;
};

// An object under parent at the local position pos, on the parent's layer.
GameObject* Child(GameObject* parent, const std::string& name, Vector3 pos = {});

// A solid w x h rectangle on go.
UISprite* Sprite(GameObject* go, int w, int h, Color color, int depth, Vector2 pivot = UIWidget::Center);
// An atlas sprite on go, drawn w x h.
UISprite* Sprite(GameObject* go, const std::shared_ptr<UIAtlas>& atlas, const std::string& spriteName, int w,
                 int h, Color color, int depth, Vector2 pivot = UIWidget::Center,
                 UISprite::Type type = UISprite::Type::Simple);
// The sprite of look (without its face) on go.
UISprite* Sprite(GameObject* go, const Look& look, int w, int h, Vector2 pivot = UIWidget::Center);
// The background of look on go (w x h); returns the face when there is one, else the
// background.
UISprite* Background(GameObject* go, const Look& look, int w, int h);

// A label on go, with the label's own alignment (left, top).
UILabel* Label(GameObject* go, const std::string& text, int fontSize, int w, int h, Color color, int depth,
               Vector2 pivot = UIWidget::Center);
// A label in a child at pos, vertically centred, its text at the pivot's side (left,
// centre or right).
UILabel* TextLine(GameObject* parent, const std::string& name, Vector3 pos, const std::string& text,
                  int fontSize, int w, int h, Color color, int depth, Vector2 pivot = UIWidget::Center);

// A button centred at pos: the background, and the text centred in the child "Label".
// With a face, the face is what the button tints. Acts on release (onClick).
UIButton* Button(GameObject* parent, const std::string& name, Vector3 pos, const std::string& caption, int w,
                 int h, const Look& back, const TextLook& text = {});
// A one-line text field centred at pos: the background, and the typed text (or the hint
// defaultText) left-aligned in the child "Label", inset / 2 from the left edge.
UIInput* Input(GameObject* parent, const std::string& name, Vector3 pos, int w, int h, const Look& back,
               const TextLook& text, const std::string& defaultText = {});
// A check box of size x size centred at pos: the background and its check mark, a
// tickSize square in the child "Tick". Starts as the toggle starts (off); the caller sets
// group, optionCanBeNone and the first state.
UIToggle* Toggle(GameObject* parent, const std::string& name, Vector3 pos, int size, const Look& back,
                 const Look& tick, int tickSize);

// A scroll bar at pos: a w x h track and, in the child "Handle", its handle (handleSize
// until the bar sizes it), which the bar moves along fill.
UIScrollBar* ScrollBar(GameObject* parent, const std::string& name, Vector3 pos, int w, int h,
                       const Look& track, const Look& handle, Vector2 handleSize,
                       UIProgressBar::FillDirection fill, Vector2 pivot = UIWidget::Center);

// A clipping panel on go at depth showing the region (centre x, y, width, height).
UIPanel* ClipPanel(GameObject* go, int depth, Vector4 region, Vector2 softness = {0, 0});

} // namespace WidgetKit
} // namespace engine
