// InputEvent: the window's input as the engine reads it. GfxDevice::PollEvents makes them
// from the window system's events, so nothing above engine/gfx sees the window library.
// Mouse positions are window points from the top-left together with the window's size in
// points (0 when the window is unknown: the points are then taken as pixels); finger
// positions are fractions of the window, top-left origin. Mouse events the window system
// makes up from touches are not delivered: the finger events carry those touches.
//
//   device->PollEvents([&](const engine::InputEvent& e) {
//       if (e.type == engine::InputEvent::Type::KeyDown && e.key == engine::InputKey::Escape) ...
//   });
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The keys engine code reads; every other key is Other.
enum class InputKey : uint8_t {
    Other,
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
    C,
    V,
    Y,
    Z,
    PageUp,
    PageDown,
    A,
    X
};

enum class MouseButton : uint8_t { Left, Middle, Right, Other };

struct InputEvent {
    enum class Type : uint8_t {
        Quit,
        KeyDown,
        KeyUp,
        TextInput,   // text: committed UTF-8
        TextEditing, // text: the input method's composition ("" ends it)
        MouseButtonDown,
        MouseButtonUp,
        MouseMotion,
        MouseWheel,
        FingerDown,
        FingerMotion,
        FingerUp,
        WindowResized, // width, height: the drawable's new size in pixels
        WindowExposed,
    };

    Type type = Type::Quit;
    InputKey key = InputKey::Other; // KeyDown, KeyUp
    bool ctrl = false;              // KeyDown, KeyUp: a Ctrl key is held
    std::string text;
    MouseButton button = MouseButton::Left;
    // Mouse: window points; finger: fractions of the window.
    float x = 0, y = 0;
    // Mouse: the window's size in points; WindowResized: the drawable's size in pixels.
    int width = 0, height = 0;
    // MouseWheel: steps away from the user (positive) or towards them.
    float wheel = 0;
    int64_t finger = 0;
};

} // namespace engine
