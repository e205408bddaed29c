/*
 * Translates one SDL event at a time into the engine's InputEvent, or into nothing when the engine
 * has no use for it. TranslateSdlEvent picks the case by event type and leaves the filling to
 * small helpers for mouse, finger and text events. No state is kept between calls. Fields that a
 * case does not set keep the defaults of InputEvent.
 */
#include "engine/gfx/SdlInput.h"

#include <SDL2/SDL.h>

namespace engine {

namespace {

// Letter keycodes name the key and not the typed character, so Shift+C still maps to C; typed text
// arrives separately as TextInput.
InputKey MapKey(SDL_Keycode k) {
    switch (k) {
    // The keypad's Enter counts as Return, so callers need to test only one key.
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return InputKey::Return;
    case SDLK_ESCAPE:
        return InputKey::Escape;
    case SDLK_TAB:
        return InputKey::Tab;
    case SDLK_BACKSPACE:
        return InputKey::Backspace;
    case SDLK_DELETE:
        return InputKey::Delete;
    case SDLK_LEFT:
        return InputKey::Left;
    case SDLK_RIGHT:
        return InputKey::Right;
    case SDLK_UP:
        return InputKey::Up;
    case SDLK_DOWN:
        return InputKey::Down;
    case SDLK_HOME:
        return InputKey::Home;
    case SDLK_END:
        return InputKey::End;
    case SDLK_c:
        return InputKey::C;
    case SDLK_v:
        return InputKey::V;
    case SDLK_y:
        return InputKey::Y;
    case SDLK_z:
        return InputKey::Z;
    case SDLK_PAGEUP:
        return InputKey::PageUp;
    case SDLK_PAGEDOWN:
        return InputKey::PageDown;
    case SDLK_a:
        return InputKey::A;
    case SDLK_x:
        return InputKey::X;
    default:
        return InputKey::Other;
    }
}

// Extra buttons, such as the side buttons of a mouse, all become Other and cannot be told apart.
MouseButton MapButton(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return MouseButton::Left;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    default:
        return MouseButton::Other;
    }
}

// A mouse event at (x, y) in the points of the window it names, with that window's size.
InputEvent Mouse(InputEvent::Type type, Uint32 windowId, int x, int y) {
    InputEvent ev;
    ev.type = type;
    ev.x = static_cast<float>(x);
    ev.y = static_cast<float>(y);
    // If the window is already gone, width and height stay 0, which readers take to mean that x
    // and y are pixels.
    if (SDL_Window* win = SDL_GetWindowFromID(windowId))
        SDL_GetWindowSize(win, &ev.width, &ev.height);
    return ev;
}

// SDL already gives touch positions as fractions of the window, so no window lookup is needed; a
// finger halfway across has x = 0.5.
InputEvent Finger(InputEvent::Type type, const SDL_TouchFingerEvent& f) {
    InputEvent ev;
    ev.type = type;
    ev.finger = f.fingerId;
    ev.x = f.x;
    ev.y = f.y;
    return ev;
}

InputEvent Text(InputEvent::Type type, const char* text) {
    InputEvent ev;
    ev.type = type;
    // The string copies the characters, so the result outlives SDL's event; a null pointer becomes
    // empty text.
    ev.text = text ? text : "";
    return ev;
}

} // namespace

std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        return InputEvent{.type = InputEvent::Type::Quit};
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        InputEvent ev;
        ev.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        ev.key = MapKey(e.key.keysym.sym);
        // KMOD_CTRL covers both the left and the right key, so either one sets the flag.
        ev.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        return ev;
    }
    case SDL_TEXTINPUT:
        return Text(InputEvent::Type::TextInput, e.text.text);
    case SDL_TEXTEDITING:
        return Text(InputEvent::Type::TextEditing, e.edit.text);
#if SDL_VERSION_ATLEAST(2, 0, 22)
    case SDL_TEXTEDITING_EXT:
        // Long compositions, when the extended-text hint is on; SDL frees the text.
        return Text(InputEvent::Type::TextEditing, e.editExt.text);
#endif
    case SDL_MOUSEMOTION:
        // SDL can mimic a mouse from touches. Passing those on would report one drag twice, as
        // MouseMotion and as FingerMotion.
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return std::nullopt;
        return Mouse(InputEvent::Type::MouseMotion, e.motion.windowID, e.motion.x, e.motion.y);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The same filter as for motion: a tap must not give both a FingerDown and a
        // MouseButtonDown.
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return std::nullopt;
        InputEvent ev = Mouse(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::MouseButtonDown
                                                            : InputEvent::Type::MouseButtonUp,
                              e.button.windowID, e.button.x, e.button.y);
        ev.button = MapButton(e.button.button);
        return ev;
    }
    case SDL_MOUSEWHEEL: {
        InputEvent ev;
        ev.type = InputEvent::Type::MouseWheel;
        // A flipped wheel, as with natural scrolling, reports the opposite sign. Undoing it keeps
        // positive as away from the user: y = -1 with the flipped flag gives 1. The position and
        // window size stay 0 for wheel events.
        ev.wheel =
            static_cast<float>(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        return ev;
    }
    case SDL_FINGERDOWN:
        return Finger(InputEvent::Type::FingerDown, e.tfinger);
    case SDL_FINGERMOTION:
        return Finger(InputEvent::Type::FingerMotion, e.tfinger);
    case SDL_FINGERUP:
        return Finger(InputEvent::Type::FingerUp, e.tfinger);
    case SDL_WINDOWEVENT:
        // SDL sends this for every size change, whether made by the user or by the program, while
        // SDL_WINDOWEVENT_RESIZED covers only outside changes.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            InputEvent ev;
            ev.type = InputEvent::Type::WindowResized;
            // The drawable can be larger than the window's size in points: on a display with scale
            // 2, an 800x600 window gives 1600x1200. If the window is not found, both stay 0.
            if (SDL_Window* win = SDL_GetWindowFromID(e.window.windowID))
                SDL_GL_GetDrawableSize(win, &ev.width, &ev.height);
            return ev;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
            return InputEvent{.type = InputEvent::Type::WindowExposed};
        // Other window events, such as moves and focus changes, are dropped.
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace engine
