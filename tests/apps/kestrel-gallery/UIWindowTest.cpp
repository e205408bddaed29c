// The gallery in a real SDL window (run under Xvfb): it draws, a click delivered as SDL
// events presses its button, typed text reaches its input, and the clipboard carries CJK.
// The suite starts its own Xvfb.
#include "apps/kestrel-gallery/GalleryScene.h"

#include "GalleryWindowFixture.h"
#include "tests/support/PrivateXServer.h"

#include "engine/core/Clipboard.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace engine;

namespace {

auto* const g_xserver = ::testing::AddGlobalTestEnvironment(new engine::test::PrivateXServer);

class UIWindowTest : public engine::test::GalleryWindowFixture {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        if (!GfxDevice::DisplayAvailable())
            GTEST_SKIP() << "no display (run under xvfb-run)";
        OpenGallery({.mode = DeviceMode::Window, .width = 360, .height = 640, .vsync = false});
    }

    // Window point (top-left origin) of a root-local point: half a pixel per unit here.
    static SDL_Point WindowPoint(float x, float y) {
        return {static_cast<int>(180 + x * 0.5f), static_cast<int>(320 - y * 0.5f)};
    }
    void Click(float x, float y) {
        const SDL_Point p = WindowPoint(x, y);
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_MOUSEMOTION) {
                e.motion.x = p.x;
                e.motion.y = p.y;
            } else {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = p.x;
                e.button.y = p.y;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            }
            SDL_PushEvent(&e);
        }
    }
};

TEST_F(UIWindowTest, GalleryDrawsAndAnswersClicksTypingAndTheClipboard) {
    ASSERT_FALSE(device->IsHeadless());
    auto shot = Frame();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 360);
    // The green filled bar at root (60, 400): 65 % of 260 units from x = -70.
    const SDL_Point bar = WindowPoint(-70 + 40, 400);
    const Color c = shot->GetPixel(bar.x, bar.y);
    EXPECT_GT(c.g, 0.7f);
    EXPECT_LT(c.r, 0.35f);

    Click(-60, 290); // the OK button
    Frame();
    EXPECT_EQ(g.clickCount->Text(), "点击次数：1");

    Click(0, 170); // the input
    Frame();
    ASSERT_TRUE(g.input->IsSelected());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "你好");
    SDL_PushEvent(&text);
    Frame();
    EXPECT_EQ(g.input->Value(), "你好");

    Clipboard::SetText("剪贴板里的中文");
    EXPECT_EQ(Clipboard::GetText(), "剪贴板里的中文");
}

} // namespace
