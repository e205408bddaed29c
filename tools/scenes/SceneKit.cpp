/*
 * Makes the shared widgets of the tool scenes by wrapping WidgetKit with one set of colours, sizes
 * and panel depths, and gives them their small behaviours. Root and Extent make the same size
 * test, so a layout computed from Extent matches the root it is placed under. Panels, masks and
 * toasts are created inactive and are shown later by their owners. The password helpers work on
 * widgets passed in and keep no state, while ErrorLines gathers logged errors through a sink
 * registered for its lifetime.
 */
#include "tools/scenes/SceneKit.h"

#include "tools/scenes/ToolsPassword.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/WidgetKit.h"

#include <mutex>

using namespace engine;

namespace CoolFramework {

void SceneToast::Show(const std::string& text) {
    gameObject()->SetActive(true);
    if (label)
        label->SetText(text);
    // Dropping the pending hide restarts the time for a new message: shown at 0 s and again at 3 s
    // with the default 4 seconds, the toast hides at 7 s, not at 4 s.
    CancelInvoke("hide");
    Invoke(
        "hide", [this] { Hide(); }, seconds);
}

void SceneToast::Hide() {
    CancelInvoke("hide");
    gameObject()->SetActive(false);
}

bool SceneToast::Shown() const {
    return gameObject()->ActiveSelf();
}

std::string SceneToast::Text() const {
    return Shown() && label ? label->Text() : std::string();
}

void SecretEcho::Update() {
    if (!input || !dots)
        return;
    const std::string& value = input->Value();
    std::string text;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so the dots count
    // characters, not bytes: "a中" is 4 bytes and gives 2 dots.
    for (const char c : value)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            text += "●";
    // The hint shows only while the field is both empty and unselected; once it is selected, an
    // empty field shows just the caret.
    const bool hint = value.empty() && !input->IsSelected();
    if (input->IsSelected())
        text += "|";
    const std::string shown = hint ? input->defaultText : text;
    // Update runs every frame, so the label is written only when its text differs.
    if (dots->Text() != shown)
        dots->SetText(shown);
    dots->SetColor(hint ? SceneKit::DimTextColor : Color(0.95f, 0.96f, 0.98f, 1));
}

namespace SceneKit {

UIRoot::Setup Root(const std::string& name, int screenWidth, int screenHeight) {
    UIRoot::Setup ui = UIRoot::Create(name);
    if (screenWidth >= DesignWidth && screenHeight >= DesignHeight) {
        // One UI unit per screen pixel: the tools lay out for the desktop window they are in.
        ui.uiRoot->manualWidth = 1;
        ui.uiRoot->manualHeight = screenHeight;
    } else {
        // A smaller window shows the whole design, scaled down.
        ui.uiRoot->manualWidth = DesignWidth;
        ui.uiRoot->manualHeight = DesignHeight;
        ui.uiRoot->fitWidth = true;
    }
    ui.uiRoot->UpdateScale();
    ui.camera->clearFlags = CameraClearFlags::SolidColor;
    ui.camera->backgroundColor = Background;
    return ui;
}

Vector2 Extent(int screenWidth, int screenHeight) {
    if (screenWidth >= DesignWidth && screenHeight >= DesignHeight)
        return {static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    // Uses the same design size and width fitting as Root sets on the UI root; the two must change
    // together. At 1280 x 720, which has the design's shape, h is 900 and the width below becomes
    // 900 * 1280 / 720 = 1600.
    const int h = UIRoot::ActiveHeightFor(screenWidth, screenHeight, DesignWidth, DesignHeight, true);
    return {static_cast<float>(h) * static_cast<float>(screenWidth) / static_cast<float>(screenHeight),
            static_cast<float>(h)};
}

namespace {

// Controls are framed: a frame colour with a face one pixel inside it.
WidgetKit::Look Framed(Color face) {
    return {.color = FrameColor, .depth = 4, .face = face};
}

} // namespace

UILabel* Label(GameObject* parent, const std::string& name, Vector3 pos, const std::string& text,
               int fontSize, int w, int h, Color color, Vector2 pivot, int depth) {
    return WidgetKit::TextLine(parent, name, pos, text, fontSize, w, h, color, depth, pivot);
}

UIButton* Button(GameObject* parent, const std::string& name, Vector3 pos, const std::string& text, int w,
                 int h, int fontSize) {
    UIButton* button = WidgetKit::Button(
        parent, name, pos, text, w, h, Framed(ButtonColor),
        {.fontSize = fontSize, .color = Color(0.08f, 0.09f, 0.12f, 1), .depth = 6, .inset = 10});
    ButtonLabel(button)->SetOverflow(UILabel::Overflow::ShrinkContent);
    return button;
}

// Finds the label by the child name "Label" and returns null when the button, the child or its
// component is absent. Button uses the result unchecked, so it relies on WidgetKit naming the
// child that way.
UILabel* ButtonLabel(UIButton* button) {
    GameObject* go = button ? button->gameObject()->FindChild("Label") : nullptr;
    return go ? go->GetComponent<UILabel>() : nullptr;
}

UIInput* Input(GameObject* parent, const std::string& name, Vector3 pos, int w, int h,
               const std::string& defaultText) {
    // Dark with light text, so the hint (the text colour dimmed) reads as a hint.
    UIInput* input = WidgetKit::Input(
        parent, name, pos, w, h, Framed(Color(0.08f, 0.09f, 0.12f, 1)),
        {.fontSize = 18, .color = Color(0.95f, 0.96f, 0.98f, 1), .depth = 6, .inset = 16}, defaultText);
    input->Label()->SetOverflow(UILabel::Overflow::ClampContent);
    return input;
}

UIInput* SecretInput(GameObject* parent, const std::string& name, Vector3 pos, int w, int h,
                     const std::string& defaultText) {
    UIInput* input = Input(parent, name, pos, w, h, defaultText);
    // The field writes its text into a label nobody sees; the dots are shown instead.
    input->Label()->gameObject()->SetActive(false);
    auto* echo = input->gameObject()->AddComponent<SecretEcho>();
    echo->input = input;
    // The dots sit where a left-aligned text would, 8 units in from each side: a field 300 wide
    // puts them at x -142 with a width of 284. They start with the hint, as SecretEcho first
    // writes them in its Update.
    echo->dots = Label(input->gameObject(), "Dots", {-w / 2.0f + 8, 0, 0}, defaultText, 18, w - 16, h,
                       DimTextColor, UIWidget::Left, 6);
    return input;
}

UIToggle* Toggle(GameObject* parent, const std::string& name, Vector3 pos, const std::string& text,
                 int textWidth) {
    UIToggle* toggle = WidgetKit::Toggle(parent, name, pos, 26, Framed(Color(0.97f, 0.97f, 0.98f, 1)),
                                         {.color = Color(0.2f, 0.6f, 0.35f, 1), .depth = 6}, 14);
    Label(toggle->gameObject(), "Label", {22, 0, 0}, text, 18, textWidth, 28);
    toggle->optionCanBeNone = true;
    toggle->Set(false, false);
    return toggle;
}

UIPopupList* Popup(GameObject* parent, const std::string& name, Vector3 pos, int w,
                   const std::vector<std::string>& items) {
    GameObject* go = Child(parent, name, pos);
    WidgetKit::Background(go, Framed(Color(0.86f, 0.89f, 0.96f, 1)), w, 34);
    auto* popup = go->AddComponent<UIPopupList>();
    popup->fontSize = 18;
    popup->itemHeight = 30;
    popup->items = items;
    // The label gives up 30 units of the width, which keeps a long value clear of the arrow at the
    // right edge.
    UILabel* l = Label(go, "Label", {-w / 2.0f + 8, 0, 0}, "", 18, w - 30, 34, Color(0.05f, 0.05f, 0.08f, 1),
                       UIWidget::Left, 6);
    popup->SetLabel(l);
    Label(go, "Arrow", {w / 2.0f - 14, 0, 0}, "▼", 14, 20, 34, Color(0.2f, 0.22f, 0.3f, 1), UIWidget::Center,
          6);
    return popup;
}

GameObject* ModalPanel(GameObject* parent, const std::string& name, int w, int h, const std::string& title,
                       Vector2 extent, int depth) {
    GameObject* go = Child(parent, name);
    go->AddComponent<UIPanel>()->SetDepth(depth);
    WidgetKit::Sprite(Child(go, "Shade"), static_cast<int>(extent.x), static_cast<int>(extent.y),
                      Color(0, 0, 0, 0.55f), 0)
        ->SetRaycastTarget(true);
    WidgetKit::Sprite(Child(go, "Frame"), w, h, FrameColor, 1);
    // Being 4 units smaller than the frame and drawn over it, the back leaves a border of 2 units
    // visible on each side.
    WidgetKit::Sprite(Child(go, "Back"), w - 4, h - 4, PanelColor, 2);
    Label(go, "Title", {0, h / 2.0f - 28, 0}, title, 24, w - 40, 36, TextColor, UIWidget::Center);
    go->SetActive(false);
    return go;
}

PasswordPanel Password(GameObject* parent, Vector2 extent) {
    PasswordPanel p;
    p.panel = ModalPanel(parent, "passWordPanel", 520, 260, "编辑密码", extent);
    p.input = SecretInput(p.panel, "inputTxt", {0, 35, 0}, 300, 40, "三位数字");
    p.input->characterLimit = 3;
    p.line = Label(p.panel, "line", {0, -18, 0}, "", 16, 480, 44, ErrorColor, UIWidget::Center);
    p.line->SetOverflow(UILabel::Overflow::ShrinkContent);
    p.ok = Button(p.panel, "okBtn", {-90, -85, 0}, "确定", 140, 40);
    p.cancel = Button(p.panel, "closePWBtn", {90, -85, 0}, "取消", 140, 40);
    return p;
}

void ShowPassword(GameObject* panel, UIInput* input, UILabel* line, bool shown) {
    // Both texts are emptied on showing and on hiding, so a typed password does not stay in the
    // field of a closed panel and an old refusal does not greet the next opening.
    input->SetValue("");
    line->SetText("");
    panel->SetActive(shown);
    if (shown)
        input->SetSelected(true);
}

bool PasswordAccepted(UIInput* input, UILabel* line) {
    std::string whyNot;
    if (ToolsPassword::Matches(input->Value(), whyNot))
        return true;
    // An empty whyNot means the check gave no reason of its own, and the general "wrong password"
    // text is used.
    line->SetText(whyNot.empty() ? "密码不正确" : whyNot);
    return false;
}

void Quit() {
    if (Engine* engine = Engine::Current())
        engine->Quit();
}

UIScrollView* ScrollArea(GameObject* parent, const std::string& name, Vector3 pos, int w, int h, int depth) {
    GameObject* go = Child(parent, name, pos);
    // The clip region is given by its centre and size. Centring it half a width right and half a
    // height down puts the object's origin at the top-left corner: for 380 x 640 the centre is
    // (190, -320), and content runs toward negative y.
    WidgetKit::ClipPanel(go, depth, {w / 2.0f, -h / 2.0f, static_cast<float>(w), static_cast<float>(h)});
    auto* sv = go->AddComponent<UIScrollView>();
    sv->movement = UIScrollView::Movement::Vertical;
    return sv;
}

GameObject* Mask(GameObject* parent, Vector2 extent, const std::string& text) {
    GameObject* go = Child(parent, "mask");
    // Depth 40 lies over modal panels at their default 20 and under the toast's 50, so messages
    // stay readable while the scene is masked.
    go->AddComponent<UIPanel>()->SetDepth(40);
    WidgetKit::Sprite(go, static_cast<int>(extent.x), static_cast<int>(extent.y), Color(0, 0, 0, 0.6f), 0)
        ->SetRaycastTarget(true);
    Label(go, "Label", {}, text, 28, 600, 50, TextColor, UIWidget::Center);
    go->SetActive(false);
    return go;
}

SceneToast* Toast(GameObject* parent, Vector2 extent) {
    GameObject* go = Child(parent, "Toast", {0, extent.y / 2 - 70, 0});
    go->AddComponent<UIPanel>()->SetDepth(50);
    WidgetKit::Sprite(go, 1100, 52, Color(0.06f, 0.06f, 0.08f, 0.92f), 0);
    auto* toast = go->AddComponent<SceneToast>();
    toast->label = Label(go, "Label", {}, "", 20, 1080, 50, TextColor, UIWidget::Center, 1);
    toast->label->SetOverflow(UILabel::Overflow::ShrinkContent);
    go->SetActive(false);
    return toast;
}

Vector2 ScreenPixel(const UIRoot::Setup& ui, GameObject* go) {
    const Vector3 screen = ui.camera->WorldToScreenPoint(go->transform()->Position());
    return {screen.x, screen.y};
}

Vector2 WindowPixel(const UIRoot::Setup& ui, GameObject* go, int screenHeight) {
    const Vector2 p = ScreenPixel(ui, go);
    // Flips y between the bottom-left and top-left origins: on a screen 900 high, y 300 from the
    // bottom becomes 600 from the top.
    return {p.x, static_cast<float>(screenHeight) - p.y};
}

class ErrorLines::Sink : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override {
        if (level != LogLevel::Error)
            return;
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(text);
    }
    std::vector<std::string> Lines() const {
        // Returns a copy made under the lock, so the caller can walk the lines while Write adds
        // more from another thread.
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

ErrorLines::ErrorLines() : m_sink(std::make_shared<Sink>()) {
    // The sink is shared with the log rather than owned by it; the destructor must remove it, or
    // it would go on collecting after this object is gone.
    Log::AddSink(m_sink);
}

ErrorLines::~ErrorLines() {
    Log::RemoveSink(m_sink);
}

std::string ErrorLines::Text(const std::string& fallback) const {
    std::string out;
    for (const std::string& line : m_sink->Lines())
        out += (out.empty() ? "" : "; ") + line;
    return out.empty() ? fallback : out;
}

} // namespace SceneKit
} // namespace CoolFramework
