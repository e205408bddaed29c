// SceneKit: the table tools' look over engine/ui/WidgetKit, so every tool scene looks and
// behaves alike — a UI root (origin at the screen's centre, y up, one UI unit per pixel
// in windows of 1600 x 900 and up, the 1600 x 900 layout scaled down in smaller ones),
// labels, framed buttons, text inputs, toggles, popup lists, modal panels, a busy mask
// and a toast for messages. Widgets are plain coloured sprites (no atlas needed) with
// CJK text from the default font.
//
//   engine::UIRoot::Setup ui = SceneKit::Root("TxtMainRoot", w, h);
//   UIButton* back = SceneKit::Button(ui.root, "backBtn", {-80, -380, 0}, "返回");
//   back->onClick = [] { SceneChange::Request("EditorMain"); };
//   SceneToast* toast = SceneKit::Toast(ui.root, SceneKit::Extent(w, h));
//   toast->Show("/work/txtTemp.work: not valid JSON (...)");
//
//   SceneKit::ErrorLines errors;          // collects what the tool code logs as errors
//   if (!TxtMain::creatTxt()) toast->Show(errors.Text());
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"
#include "engine/ui/WidgetKit.h"

#include <memory>
#include <string>
#include <vector>

// The widgets the kit makes and the scenes hold.
namespace engine {
class GameObject;
class UIButton;
class UIGrid;
class UIInput;
class UILabel;
class UIPopupList;
class UIScrollBar;
class UIScrollView;
class UISprite;
class UIToggle;
class UIWrapContent;
} // namespace engine

namespace CoolFramework {

// A message line over the scene that hides itself after a few seconds (game time).
class SceneToast : public engine::Behaviour {
public:
    engine::Ref<engine::UILabel> label;
    float seconds = 4;

    void Show(const std::string& text);
    void Hide();
    bool Shown() const;
    // The text shown, "" while hidden.
    std::string Text() const;
};

// Shows a secret input's value as one dot per character (and the caret while
// selected), so the typed text never appears on screen.
class SecretEcho : public engine::Behaviour {
public:
    engine::Ref<engine::UIInput> input;
    engine::Ref<engine::UILabel> dots;

    void Update() override;
};

namespace SceneKit {

inline constexpr engine::Color Background{0.09f, 0.1f, 0.13f, 1};
inline constexpr engine::Color PanelColor{0.15f, 0.17f, 0.22f, 1};
inline constexpr engine::Color FrameColor{0.36f, 0.4f, 0.5f, 1};
inline constexpr engine::Color ButtonColor{0.78f, 0.84f, 0.95f, 1};
inline constexpr engine::Color TextColor{0.92f, 0.93f, 0.96f, 1};
inline constexpr engine::Color DimTextColor{0.62f, 0.66f, 0.74f, 1};
inline constexpr engine::Color ErrorColor{1, 0.55f, 0.5f, 1};

// The scenes are laid out for a window of this size (UI units, origin at the centre).
inline constexpr int DesignWidth = 1600, DesignHeight = 900;

// A UI root for a screen of w x h pixels: one UI unit per pixel when the design fits,
// else the design scaled down to fit.
engine::UIRoot::Setup Root(const std::string& name, int screenWidth, int screenHeight);
// The screen's size in UI units under such a root.
engine::Vector2 Extent(int screenWidth, int screenHeight);

using engine::WidgetKit::Child;
// A label object under parent; the text sits at the pivot side (Left: left-aligned,
// Center: centred), vertically in the middle.
engine::UILabel* Label(engine::GameObject* parent, const std::string& name, engine::Vector3 pos,
                       const std::string& text, int fontSize, int w, int h = 32,
                       engine::Color color = TextColor, engine::Vector2 pivot = engine::UIWidget::Left,
                       int depth = 3);
// A framed button centred at pos with its text centred; acts on release (onClick).
engine::UIButton* Button(engine::GameObject* parent, const std::string& name, engine::Vector3 pos,
                         const std::string& text, int w = 150, int h = 38, int fontSize = 20);
// The label of a Button.
engine::UILabel* ButtonLabel(engine::UIButton* button);
// A framed one-line text field centred at pos.
engine::UIInput* Input(engine::GameObject* parent, const std::string& name, engine::Vector3 pos, int w,
                       int h = 34, const std::string& defaultText = {});
// Input, showing dots for what is typed (passwords).
engine::UIInput* SecretInput(engine::GameObject* parent, const std::string& name, engine::Vector3 pos, int w,
                             int h = 34, const std::string& defaultText = {});
// A check box at pos with its text to the right; starts off.
engine::UIToggle* Toggle(engine::GameObject* parent, const std::string& name, engine::Vector3 pos,
                         const std::string& text, int textWidth = 110);
// A framed popup list centred at pos showing its value.
engine::UIPopupList* Popup(engine::GameObject* parent, const std::string& name, engine::Vector3 pos, int w,
                           const std::vector<std::string>& items = {});
// A modal panel: an inactive object drawn above the scene (its own UIPanel at depth),
// a shade over the whole screen (extent, UI units) that takes the pointer from what
// lies below, the panel's frame of w x h and its title at the top.
engine::GameObject* ModalPanel(engine::GameObject* parent, const std::string& name, int w, int h,
                               const std::string& title, engine::Vector2 extent, int depth = 20);
// The edit password's modal panel: a secret input of three digits, a line saying why
// an input was refused, OK and Cancel.
struct PasswordPanel {
    engine::GameObject* panel = nullptr;
    engine::UIInput* input = nullptr;
    engine::UILabel* line = nullptr;
    engine::UIButton* ok = nullptr;
    engine::UIButton* cancel = nullptr;
};
PasswordPanel Password(engine::GameObject* parent, engine::Vector2 extent);
// Shows the panel empty with the input selected, or hides it emptied.
void ShowPassword(engine::GameObject* panel, engine::UIInput* input, engine::UILabel* line, bool shown);
// Whether the input is the edit password; if not, the line says why.
bool PasswordAccepted(engine::UIInput* input, engine::UILabel* line);
// Ends the program after this frame (the Close buttons).
void Quit();
// A clipped, vertically scrolling area whose top-left corner is at pos (w x h UI units,
// its own UIPanel at depth); the content goes under it, from that corner down.
engine::UIScrollView* ScrollArea(engine::GameObject* parent, const std::string& name, engine::Vector3 pos,
                                 int w, int h, int depth);
// The busy mask: an inactive screen-wide shade with a centred text, above everything
// but the toast.
engine::GameObject* Mask(engine::GameObject* parent, engine::Vector2 extent,
                         const std::string& text = "请稍候…");
// The toast near the top of the screen, hidden.
SceneToast* Toast(engine::GameObject* parent, engine::Vector2 extent);

// Window pixels (top-left origin, as the desktop's pointer sees them) of an object's
// position, on a screen of that height.
engine::Vector2 WindowPixel(const engine::UIRoot::Setup& ui, engine::GameObject* go, int screenHeight);
// Screen pixels (bottom-left origin, as UICamera::Inject* takes them) of an object.
engine::Vector2 ScreenPixel(const engine::UIRoot::Setup& ui, engine::GameObject* go);

// Collects the error lines logged while it lives (the tool code logs each refusal
// with the file and the fault), for showing them in a toast.
class ErrorLines {
public:
    ErrorLines();
    ~ErrorLines();
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;
    // The lines joined by "; ", or fallback when there were none.
    std::string Text(const std::string& fallback = "failed") const;

private:
    class Sink;
    std::shared_ptr<Sink> m_sink;
};

} // namespace SceneKit
} // namespace CoolFramework
