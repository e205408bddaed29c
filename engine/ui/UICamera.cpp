/*
 * Turns raw window events into widget events and keeps the one pointer, selection and key state
 * that all UI cameras share. ProcessEvent converts coordinates and calls the Inject methods, which
 * tests can also call directly. Pointer methods find their object with Raycast, and Send then
 * delivers the event to the enabled handlers on that object. Keys and text skip the raycast and go
 * to the selected object, which a press sets. Handlers run in the middle of these methods and may
 * destroy objects, so state is updated in a deliberate order around each send.
 */
#include "engine/ui/UICamera.h"

#include "engine/core/Clipboard.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/InputEvent.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

UICallbacks<Vector2> UICamera::onMouseMove;

namespace {

// One instance serves every UICamera, so hover, press and selection do not belong to a particular
// camera. Objects are held through Ref because handlers may destroy them between two events.
struct InputState {
    std::vector<UICamera*> cameras;
    Vector2 position{};
    Vector2 pressPosition{};
    Ref<GameObject> hovered, pressed, selected, lastClick;
    // Negative means there is no earlier click that a new one could pair with.
    double lastClickTime = -1;
    bool down = false, dragging = false;
    float scroll = 0;
    // The keys pressed with Ctrl this frame, and all keys pressed, one bit per InputKey.
    uint32_t ctrlKeys = 0;
    uint32_t keys = 0;
    Rect textInputArea{};
    // The finger that drives the pointer while it touches; others are ignored until it lifts.
    int64_t finger = 0;
    bool fingerDown = false;
};

InputState& S() {
    static InputState s;
    return s;
}

// Collects the handlers first and calls them afterwards, because a handler may add or remove
// components while the list is being walked. Each target is checked again just before its call: a
// component that is gone, or was disabled by an earlier handler, is skipped, and nothing more is
// sent once the object itself is gone. A null object is a no-op, so callers pass hover or
// selection without testing it.
template <class Fn> void Send(GameObject* go, Fn&& fn) {
    if (!go)
        return;
    Ref<GameObject> ref = go;
    std::vector<Ref<Component>> targets;
    for (const auto& c : go->Components())
        if (c->IsAlive() && dynamic_cast<UIEventHandler*>(c.get()))
            targets.push_back(c.get());
    for (auto& t : targets) {
        Component* c = t.Get();
        if (!c || !ref)
            continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->Enabled())
            continue;
        fn(*dynamic_cast<UIEventHandler*>(c));
    }
}

// One live, enabled handler that wants events is enough; a handler that is not a Behaviour has no
// enabled flag and counts as enabled. Only Raycast asks this, not Send, so a UIDragDropItem that
// answers false during its drag leaves the hit test but still receives its drag events.
bool WantsEvents(GameObject* go) {
    for (const auto& c : go->Components()) {
        if (!c->IsAlive())
            continue;
        auto* h = dynamic_cast<UIEventHandler*>(c.get());
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (h && h->WantsEvents() && (!b || b->Enabled()))
            return true;
    }
    return false;
}

KeyCode MapKey(InputKey k) {
    switch (k) {
    case InputKey::Return:
        return KeyCode::Return;
    case InputKey::Escape:
        return KeyCode::Escape;
    case InputKey::Tab:
        return KeyCode::Tab;
    case InputKey::Backspace:
        return KeyCode::Backspace;
    case InputKey::Delete:
        return KeyCode::Delete;
    case InputKey::Left:
        return KeyCode::Left;
    case InputKey::Right:
        return KeyCode::Right;
    case InputKey::Up:
        return KeyCode::Up;
    case InputKey::Down:
        return KeyCode::Down;
    case InputKey::Home:
        return KeyCode::Home;
    case InputKey::End:
        return KeyCode::End;
    case InputKey::PageUp:
        return KeyCode::PageUp;
    case InputKey::PageDown:
        return KeyCode::PageDown;
    default:
        return KeyCode::None;
    }
}

} // namespace

UICamera::UICamera() = default;

// The list holds raw pointers, so a camera must leave it before its memory goes.
UICamera::~UICamera() {
    auto& c = S().cameras;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

void UICamera::OnEnable() {
    auto& c = S().cameras;
    // Removing first avoids a duplicate entry and moves a camera that is enabled again to the
    // back, which is the one Current returns.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    c.push_back(this);
    UIDrawer::Install();
}

void UICamera::OnDisable() {
    auto& c = S().cameras;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

UICamera* UICamera::Current() {
    auto& c = S().cameras;
    return c.empty() ? nullptr : c.back();
}

// Searches in the order of enabling, so the earliest match wins, whereas Current prefers the
// latest. The layer must be 0 to 31 to be a valid shift.
UICamera* UICamera::FindCameraForLayer(int layer) {
    for (UICamera* c : S().cameras)
        if (Camera* cam = c->GetCamera(); cam && (cam->cullingMask & (1u << layer)))
            return c;
    return nullptr;
}

Camera* UICamera::GetCamera() const {
    return gameObject() ? gameObject()->GetComponent<Camera>() : nullptr;
}

GameObject* UICamera::Raycast(Vector2 screen) const {
    Camera* cam = GetCamera();
    if (!cam)
        return nullptr;
    const Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    const std::vector<UIPanel*> panels = UIDrawer::OrderedPanels();
    std::unordered_map<const UIPanel*, int> order;
    // A panel's index in draw order serves as its rank: a higher index is drawn later and so lies
    // on top.
    for (size_t i = 0; i < panels.size(); ++i)
        order[panels[i]] = static_cast<int>(i);
    GameObject* best = nullptr;
    int bestPanel = -1, bestDepth = 0;
    for (UIWidget* w : UIWidget::All()) {
        if (!w->IsActiveAndEnabled() || w->Width() <= 0 || w->Height() <= 0)
            continue;
        UIPanel* panel = w->Panel();
        if (!panel)
            continue;
        auto it = order.find(panel);
        // Panels missing from the map are not active. The culling mask is tested against the
        // panel's layer, not the widget's, which matches how UIDrawer chooses what to draw.
        if (it == order.end() || !(cam->cullingMask & panel->gameObject()->LayerMask()))
            continue;
        GameObject* go = w->gameObject();
        if (!w->RaycastTarget() && !WantsEvents(go))
            continue;
        if (!w->ContainsWorldPoint(world) || !panel->IsVisibleWorldPoint(world))
            continue;
        // Panel rank decides before widget depth: depth 0 in panel 2 beats depth 50 in panel 1.
        // Within one panel the greater depth wins, and on a tie the widget visited later does.
        if (it->second > bestPanel || (it->second == bestPanel && w->Depth() >= bestDepth)) {
            best = go;
            bestPanel = it->second;
            bestDepth = w->Depth();
        }
    }
    return best;
}

Vector2 UICamera::LastEventPosition() {
    return S().position;
}
GameObject* UICamera::HoveredObject() {
    return S().hovered.Get();
}
GameObject* UICamera::PressedObject() {
    return S().pressed.Get();
}
GameObject* UICamera::SelectedObject() {
    return S().selected.Get();
}
bool UICamera::IsDragging() {
    return S().dragging;
}
float UICamera::ScrollDelta() {
    return S().scroll;
}
// Each key owns one bit of a 32-bit mask, so InputKey values must stay below 32.
bool UICamera::CtrlKeyPressed(InputKey key) {
    return (S().ctrlKeys >> static_cast<unsigned>(key)) & 1u;
}

bool UICamera::KeyPressed(InputKey key) {
    return (S().keys >> static_cast<unsigned>(key)) & 1u;
}

void UICamera::SetSelectedObject(GameObject* go) {
    InputState& s = S();
    GameObject* old = s.selected.Get();
    if (old == go)
        return;
    // Stored before either send, so a handler that asks for the selection sees the new object, and
    // selecting that same object again from a handler returns early.
    s.selected = go;
    Send(old, [](UIEventHandler& h) { h.OnSelect(false); });
    Send(go, [](UIEventHandler& h) { h.OnSelect(true); });
}

// While the button is down no raycast is made: moves belong to the pressed object wherever the
// pointer is, and hover stays frozen until InjectMouseUp brings it up to date.
void UICamera::InjectMouseMove(Vector2 screen) {
    InputState& s = S();
    const Vector2 delta = screen - s.position;
    s.position = screen;
    onMouseMove(delta);
    if (s.down) {
        GameObject* pressed = s.pressed.Get();
        if (!pressed)
            return;
        // Measured from the press point, so small moves add up. With a threshold of 5, two moves
        // of 3 pixels in one direction start the drag at 6, and the first OnDrag then carries only
        // the last 3.
        if (!s.dragging && Vector2::Distance(screen, s.pressPosition) >= dragThreshold) {
            s.dragging = true;
            Send(pressed, [](UIEventHandler& h) { h.OnDragStart(); });
        }
        // Read again through the reference because OnDragStart may have destroyed the object.
        if (s.dragging && (delta.x != 0 || delta.y != 0))
            Send(s.pressed.Get(), [delta](UIEventHandler& h) { h.OnDrag(delta); });
        return;
    }
    GameObject* hit = Raycast(screen);
    if (hit != s.hovered.Get()) {
        Send(s.hovered.Get(), [](UIEventHandler& h) { h.OnHover(false); });
        s.hovered = hit;
        Send(hit, [](UIEventHandler& h) { h.OnHover(true); });
    }
}

void UICamera::InjectMouseDown(Vector2 screen) {
    InputState& s = S();
    // Brings hover and the move handlers up to the new point before the press is sent.
    if (!(screen == s.position))
        InjectMouseMove(screen);
    GameObject* hit = Raycast(screen);
    s.down = true;
    s.dragging = false;
    s.pressPosition = screen;
    s.pressed = hit;
    Send(hit, [](UIEventHandler& h) { h.OnPress(true); });
    // A press on empty space has a null hit and so clears the selection.
    SetSelectedObject(hit);
}

void UICamera::InjectMouseUp(Vector2 screen) {
    InputState& s = S();
    if (!(screen == s.position))
        InjectMouseMove(screen);
    if (!s.down)
        return;
    s.down = false;
    GameObject* pressed = s.pressed.Get();
    // A handler may destroy what it was sent to (a button that rebuilds its list), so
    // both are read again through their references after every send.
    const Ref<GameObject> hitRef(Raycast(screen));
    // The hit is taken before OnDragEnd, while a dragged UIDragDropItem still keeps out of hit
    // tests, so the surface beneath it can be found.
    GameObject* hit = hitRef.Get();
    Send(pressed, [](UIEventHandler& h) { h.OnPress(false); });
    pressed = s.pressed.Get();
    hit = hitRef.Get();
    if (s.dragging) {
        s.dragging = false;
        // The surface hears OnDrop before the dragged object hears OnDragEnd. Releasing over the
        // dragged object itself is no drop.
        if (hit && pressed && hit != pressed)
            Send(hit, [pressed](UIEventHandler& h) { h.OnDrop(pressed); });
        Send(s.pressed.Get(), [](UIEventHandler& h) { h.OnDragEnd(); });
        hit = hitRef.Get();
    } else if (pressed && hit == pressed) {
        const double now = Time::RealtimeSinceStartup();
        // Decided before OnClick runs. With a limit of 0.25, clicks at 10.0 and 10.2 on one object
        // make a double click; the second sends OnClick and then OnDoubleClick. The pair is then
        // forgotten, so a third at 10.4 counts as a first click.
        const bool isDouble = s.lastClick.Get() == pressed && s.lastClickTime >= 0 &&
                              now - s.lastClickTime <= doubleClickSeconds;
        Send(pressed, [](UIEventHandler& h) { h.OnClick(); });
        pressed = s.pressed.Get();
        hit = hitRef.Get();
        if (!pressed) {
            s.lastClick.Reset();
            s.lastClickTime = -1;
        } else if (isDouble) {
            Send(s.pressed.Get(), [](UIEventHandler& h) { h.OnDoubleClick(); });
            s.lastClick.Reset();
            s.lastClickTime = -1;
        } else {
            s.lastClick = pressed;
            s.lastClickTime = now;
        }
    }
    // Cleared only after the press, click and drag handlers have run, so they can still read
    // PressedObject.
    s.pressed.Reset();
    // The pointer may now be over something else.
    if (hit != s.hovered.Get()) {
        Send(s.hovered.Get(), [](UIEventHandler& h) { h.OnHover(false); });
        s.hovered = hit;
        Send(hit, [](UIEventHandler& h) { h.OnHover(true); });
    }
}

void UICamera::InjectClick(Vector2 screen) {
    InjectMouseDown(screen);
    InjectMouseUp(screen);
}

void UICamera::InjectScroll(float delta) {
    InputState& s = S();
    // Adds up over the frame for ScrollDelta, while each OnScroll gets just its own step: two
    // events of 1 give a ScrollDelta of 2.
    s.scroll += delta;
    GameObject* target = Raycast(s.position);
    Send(target, [delta](UIEventHandler& h) { h.OnScroll(delta); });
}

void UICamera::InjectKey(KeyCode key) {
    Send(S().selected.Get(), [key](UIEventHandler& h) { h.OnKey(key); });
}

void UICamera::InjectText(const std::string& utf8) {
    if (utf8.empty())
        return;
    Send(S().selected.Get(), [&utf8](UIEventHandler& h) { h.OnTextInput(utf8); });
}

// Empty text is passed on, unlike in InjectText, because it tells the field that the composition
// has ended.
void UICamera::InjectComposition(const std::string& utf8) {
    Send(S().selected.Get(), [&utf8](UIEventHandler& h) { h.OnTextComposition(utf8); });
}

void UICamera::SetTextInputArea(Rect screen) {
    S().textInputArea = screen;
    GfxDevice::SetTextInputArea(screen.x, screen.y, screen.width, screen.height);
}

Rect UICamera::TextInputArea() {
    return S().textInputArea;
}

void UICamera::ProcessEvent(const InputEvent& e) {
    Camera* cam = GetCamera();
    const float height = cam ? static_cast<float>(cam->TargetHeight()) : 0;
    const float width = cam ? static_cast<float>(cam->TargetWidth()) : 0;
    // For an 800x600 window on a 1600x1200 target both scales are 2, so the window point (100, 50)
    // becomes (200, 1100) after the flip.
    auto fromWindow = [&] {
        // Window coordinates are points; the drawable may have more pixels.
        const float sx = e.width > 0 ? width / static_cast<float>(e.width) : 1;
        const float sy = e.height > 0 ? height / static_cast<float>(e.height) : 1;
        return Vector2{e.x * sx, height - e.y * sy};
    };
    // Finger coordinates are fractions of the target: (0.25, 0.25) on 1600x1200 gives (400, 900).
    const Vector2 touch{e.x * width, height - e.y * height};
    using Type = InputEvent::Type;
    switch (e.type) {
    case Type::MouseMotion:
        InjectMouseMove(fromWindow());
        break;
    case Type::MouseButtonDown:
        if (e.button == MouseButton::Left)
            InjectMouseDown(fromWindow());
        break;
    case Type::MouseButtonUp:
        if (e.button == MouseButton::Left)
            InjectMouseUp(fromWindow());
        break;
    case Type::MouseWheel:
        InjectScroll(e.wheel);
        break;
    case Type::FingerDown:
        if (S().fingerDown)
            break;
        S().fingerDown = true;
        S().finger = e.finger;
        InjectMouseMove(touch);
        InjectMouseDown(touch);
        break;
    case Type::FingerMotion:
        if (S().fingerDown && e.finger == S().finger)
            InjectMouseMove(touch);
        break;
    case Type::FingerUp:
        if (!S().fingerDown || e.finger != S().finger)
            break;
        S().fingerDown = false;
        InjectMouseMove(touch);
        InjectMouseUp(touch);
        break;
    case Type::TextInput:
        InjectText(e.text);
        break;
    case Type::TextEditing:
        InjectComposition(e.text);
        break;
    case Type::KeyDown:
        // Recorded before the shortcuts below break out, so KeyPressed also reports keys that a
        // shortcut consumes.
        S().keys |= 1u << static_cast<unsigned>(e.key);
        if (e.ctrl)
            S().ctrlKeys |= 1u << static_cast<unsigned>(e.key);
        if (e.ctrl && e.key == InputKey::V) {
            InjectText(Clipboard::GetText());
            break;
        }
        if (e.ctrl && e.key == InputKey::C) {
            InjectKey(KeyCode::Copy);
            break;
        }
        if (e.ctrl && e.key == InputKey::X) {
            InjectKey(KeyCode::Cut);
            break;
        }
        if (e.ctrl && e.key == InputKey::A) {
            InjectKey(KeyCode::SelectAll);
            break;
        }
        // Ctrl with an unlisted key falls through to here, so Ctrl+Left arrives as plain Left.
        // Keys that MapKey does not know send nothing; typed characters come through TextInput.
        if (KeyCode k = MapKey(e.key); k != KeyCode::None)
            InjectKey(k);
        break;
    default:
        break;
    }
}

// Ends the per-frame input for all cameras at once, since the state is shared. Code that polls the
// wheel or keys must run after the events are processed and before this.
void UICamera::LateUpdate() {
    S().scroll = 0;
    S().ctrlKeys = 0;
    S().keys = 0;
}

void UICamera::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("dragThreshold", dragThreshold);
    a.Field("doubleClickSeconds", doubleClickSeconds);
}

} // namespace engine
