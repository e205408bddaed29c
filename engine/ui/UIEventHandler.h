// UIEventHandler: what the UI camera calls on the components of the object under the
// pointer. A component opts in by deriving from it next to Behaviour; every handler on
// the hit object receives the event. Drag deltas are in screen pixels.
#pragma once

#include "engine/core/Math.h"

#include <string>

namespace engine {

class GameObject;

// Copy is Ctrl+C, Cut Ctrl+X, SelectAll Ctrl+A (paste arrives as text input with the
// clipboard's text).
enum class KeyCode {
    None,
    Return,
    Escape,
    Tab,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Copy,
    PageUp,
    PageDown,
    Cut,
    SelectAll
};

class UIEventHandler {
public:
    virtual ~UIEventHandler() = default;
    virtual void OnPress(bool /*pressed*/) {}
    virtual void OnClick() {}
    virtual void OnDoubleClick() {}
    virtual void OnHover(bool /*over*/) {}
    virtual void OnSelect(bool /*selected*/) {}
    virtual void OnScroll(float /*delta*/) {}
    virtual void OnDragStart() {}
    virtual void OnDrag(Vector2 /*delta*/) {}
    virtual void OnDragEnd() {}
    // Another object's drag ended over this one.
    virtual void OnDrop(GameObject* /*dragged*/) {}
    virtual void OnKey(KeyCode /*key*/) {}
    // Text typed (UTF-8), including committed IME text, while this object is selected.
    virtual void OnTextInput(const std::string& /*text*/) {}
    // An input method's text still being composed (not committed); "" when composing ends.
    virtual void OnTextComposition(const std::string& /*text*/) {}
    // The object is hit by the pointer even without a visible widget of its own.
    virtual bool WantsEvents() const { return true; }
};

} // namespace engine
