// SDL's events as the engine's InputEvents: what each kind carries, the keys and buttons
// the engine reads, and the events it leaves out (mouse events SDL makes from touches).
#include "engine/gfx/SdlInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

using namespace engine;
using Type = InputEvent::Type;

namespace {

SDL_Event Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

TEST(SdlInputTest, KeysCarryTheEngineKeyAndCtrl) {
    struct Case {
        SDL_Event event;
        Type type;
        InputKey key;
        bool ctrl;
    };
    const Case cases[] = {
        {Key(SDLK_RETURN), Type::KeyDown, InputKey::Return, false},
        {Key(SDLK_KP_ENTER), Type::KeyDown, InputKey::Return, false},
        {Key(SDLK_ESCAPE, KMOD_NONE, SDL_KEYUP), Type::KeyUp, InputKey::Escape, false},
        {Key(SDLK_BACKSPACE), Type::KeyDown, InputKey::Backspace, false},
        {Key(SDLK_HOME), Type::KeyDown, InputKey::Home, false},
        {Key(SDLK_v, KMOD_LCTRL), Type::KeyDown, InputKey::V, true},
        {Key(SDLK_c, KMOD_RCTRL), Type::KeyDown, InputKey::C, true},
        {Key(SDLK_z, KMOD_LCTRL), Type::KeyDown, InputKey::Z, true},
        {Key(SDLK_y, KMOD_RCTRL), Type::KeyDown, InputKey::Y, true},
        {Key(SDLK_a, KMOD_LCTRL), Type::KeyDown, InputKey::A, true},
        {Key(SDLK_x, KMOD_LCTRL), Type::KeyDown, InputKey::X, true},
        {Key(SDLK_PAGEUP), Type::KeyDown, InputKey::PageUp, false},
        {Key(SDLK_PAGEDOWN), Type::KeyDown, InputKey::PageDown, false},
        {Key(SDLK_b, KMOD_LSHIFT), Type::KeyDown, InputKey::Other, false},
    };
    for (const Case& c : cases) {
        const auto got = TranslateSdlEvent(c.event);
        ASSERT_TRUE(got) << c.event.key.keysym.sym;
        EXPECT_EQ(got->type, c.type) << c.event.key.keysym.sym;
        EXPECT_EQ(got->key, c.key) << c.event.key.keysym.sym;
        EXPECT_EQ(got->ctrl, c.ctrl) << c.event.key.keysym.sym;
    }
}

// Typed text and compositions, the long ones of the extended event included.
TEST(SdlInputTest, TextAndCompositionsArriveWhole) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "你好");
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    std::snprintf(editing.edit.text, sizeof editing.edit.text, "%s", "nihao");
    std::string longText(40, 'x');
    SDL_Event ext{};
    ext.type = SDL_TEXTEDITING_EXT;
    ext.editExt.text = longText.data();

    auto got = TranslateSdlEvent(typed);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->type, Type::TextInput);
    EXPECT_EQ(got->text, "你好");
    got = TranslateSdlEvent(editing);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->type, Type::TextEditing);
    EXPECT_EQ(got->text, "nihao");
    got = TranslateSdlEvent(ext);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->type, Type::TextEditing);
    EXPECT_EQ(got->text, longText);
}

// Mouse positions stay window points (no window known: no size); the finger's stay
// fractions; a flipped wheel turns its steps round.
TEST(SdlInputTest, PointerEventsKeepTheirPositions) {
    auto down = TranslateSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 60, 40));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->type, Type::MouseButtonDown);
    EXPECT_EQ(down->button, MouseButton::Left);
    EXPECT_EQ(down->x, 60);
    EXPECT_EQ(down->y, 40);
    EXPECT_EQ(down->width, 0);
    auto up = TranslateSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 2));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->type, Type::MouseButtonUp);
    EXPECT_EQ(up->button, MouseButton::Right);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 7;
    motion.motion.y = 9;
    auto moved = TranslateSdlEvent(motion);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->type, Type::MouseMotion);
    EXPECT_EQ(moved->x, 7);
    EXPECT_EQ(moved->y, 9);

    SDL_Event finger{};
    finger.type = SDL_FINGERMOTION;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.5f;
    auto touched = TranslateSdlEvent(finger);
    ASSERT_TRUE(touched);
    EXPECT_EQ(touched->type, Type::FingerMotion);
    EXPECT_EQ(touched->finger, 7);
    EXPECT_EQ(touched->x, 0.25f);
    EXPECT_EQ(touched->y, 0.5f);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    EXPECT_EQ(TranslateSdlEvent(wheel)->wheel, 2);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_EQ(TranslateSdlEvent(wheel)->wheel, -2);
}

TEST(SdlInputTest, TouchMadeMouseEventsAndUnreadEventsAreLeftOut) {
    EXPECT_FALSE(TranslateSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID)));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(TranslateSdlEvent(motion));
    SDL_Event joystick{};
    joystick.type = SDL_JOYAXISMOTION;
    EXPECT_FALSE(TranslateSdlEvent(joystick));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_TRUE(TranslateSdlEvent(quit));
    EXPECT_EQ(TranslateSdlEvent(quit)->type, Type::Quit);
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    ASSERT_TRUE(TranslateSdlEvent(exposed));
    EXPECT_EQ(TranslateSdlEvent(exposed)->type, Type::WindowExposed);
}

} // namespace
