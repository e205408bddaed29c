// The gallery in a real SDL window, used the way a person uses it: xdotool moves the X
// server's pointer, clicks, drags, wheels and types through XTEST, so every event takes
// the real path (X server → SDL → UICamera → widgets). What the window shows is read
// back from the X server and compared with what GL drew. The suite starts its own Xvfb.
#include "apps/kestrel-gallery/GalleryScene.h"

#include "engine/core/Clipboard.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "ui/DebugMessage.h"

#include "GalleryWindowFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateXServer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace engine;
using kestrel::test::ChildProcess;
using kestrel::test::ExitCode;
using kestrel::test::Output;
using kestrel::test::RunProgram;

namespace {

constexpr int kWidth = 360, kHeight = 640;

auto* const g_xserver = ::testing::AddGlobalTestEnvironment(new engine::test::PrivateXServer);

// Runs xdotool with an argument vector (no shell) and returns its exit status. Its own
// output (the version line) stays out of the test log.
int Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunProgram(args, {.out = Output::Null});
}

// Runs xdotool and returns what it printed ("" when it failed).
std::string XdotoolOutput(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ChildProcess xdotool(args, {.out = Output::Pipe, .err = Output::Null});
    if (!xdotool.Started())
        return {};
    const std::string out = xdotool.ReadAll();
    if (ExitCode(xdotool.Wait()) != 0)
        return {};
    return out;
}

bool XdotoolInstalled() {
    return Xdotool({"version"}) == 0;
}

class UIDesktopTest : public engine::test::GalleryWindowFixture {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        // The X11 driver only: xdotool and Xlib need a real X window. A failed start on X
        // is logged and retried (a server shared with other clients may be resetting).
        setenv("SDL_VIDEODRIVER", "x11", 1);
        bool display = false;
        for (int attempt = 0; attempt < 5 && !(display = GfxDevice::DisplayAvailable()); ++attempt) {
            std::fprintf(stderr, "SDL video on X failed (attempt %d): %s\n", attempt + 1, SDL_GetError());
            SDL_Delay(200);
        }
        if (!display)
            GTEST_SKIP() << "no display: " << SDL_GetError();
        if (!XdotoolInstalled())
            GTEST_SKIP() << "xdotool is not installed";
        OpenGallery({.mode = DeviceMode::Window,
                     .width = kWidth,
                     .height = kHeight,
                     .title = "Kestrel desktop test",
                     .vsync = false,
                     .resizable = false});
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(device->Window(), &info)) << SDL_GetError();
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        xdisplay = info.info.x11.display;
        xwindow = info.info.x11.window;
        windowId = std::to_string(xwindow);
        // Let the window map and draw once before the pointer arrives.
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    // Events from another process arrive asynchronously: step frames until the UI shows
    // the effect, up to a bound that only a lost event reaches.
    bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 400; ++i) {
            XSync(xdisplay, False);
            Frame();
            if (done())
                return true;
            SDL_Delay(5);
        }
        return false;
    }
    // Window pixel (top-left origin) of a gallery root point: the 1280-unit reference
    // height fills the window's height.
    std::string Px(float x) const {
        return std::to_string(static_cast<int>(std::lround(width / 2.0f + x * height / 1280.0f)));
    }
    std::string Py(float y) const {
        return std::to_string(static_cast<int>(std::lround(height / 2.0f - y * height / 1280.0f)));
    }
    void MoveTo(float x, float y) {
        ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, Px(x), Py(y)}), 0);
        Frame();
    }
    void ClickAt(float x, float y, const std::string& button = "1") {
        MoveTo(x, y);
        ASSERT_EQ(Xdotool({"click", button}), 0);
    }

    // The window's pixels as the X server holds them.
    std::vector<uint8_t> XScreenshot() {
        XImage* img = XGetImage(xdisplay, xwindow, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (!img)
            return {};
        std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                uint8_t* o = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
                o[0] = static_cast<uint8_t>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
                o[1] = static_cast<uint8_t>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
                o[2] = static_cast<uint8_t>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
            }
        XDestroyImage(img);
        return rgb;
    }

    Display* xdisplay = nullptr;
    Window xwindow = 0;
    std::string windowId;
    int width = kWidth, height = kHeight;
};

TEST_F(UIDesktopTest, ClicksTogglesAndTheSliderAnswerTheRealPointer) {
    ClickAt(-60, 290); // OK button
    EXPECT_TRUE(FramesUntil([&] { return g.clickCount->Text() == "点击次数：1"; })) << g.clickCount->Text();
    ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return g.clickCount->Text() == "点击次数：3"; })) << g.clickCount->Text();

    ClickAt(0, 100); // the second toggle of the group
    EXPECT_TRUE(FramesUntil([&] { return g.toggles[1]->Value(); }));
    EXPECT_FALSE(g.toggles[0]->Value());
    EXPECT_FALSE(g.toggles[2]->Value());

    // The slider track spans root x 20..280; a click at 80 % of it moves the value there.
    ClickAt(20 + 260 * 0.8f, 40);
    EXPECT_TRUE(FramesUntil([&] { return std::abs(g.slider->Value() - 0.8f) < 0.02f; })) << g.slider->Value();
    EXPECT_TRUE(g.progressLabel->Text().starts_with("下载进度 8")) << g.progressLabel->Text();
}

TEST_F(UIDesktopTest, TypingEditingAndPastingReachTheSelectedInput) {
    ClickAt(0, 170); // the input
    ASSERT_TRUE(FramesUntil([&] { return g.input->IsSelected(); }));
    // Keyboard focus follows the pointer on a bare X server; it stays over the input.
    ASSERT_EQ(Xdotool({"type", "--delay", "30", "Kestrel 42"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return g.input->Value() == "Kestrel 42"; })) << g.input->Value();
    ASSERT_EQ(Xdotool({"key", "--delay", "30", "BackSpace", "Home", "Delete"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return g.input->Value() == "estrel 4"; })) << g.input->Value();

    // Ctrl+V pastes the clipboard's CJK text at the caret (the start, after Home).
    Clipboard::SetText("剪贴板");
    ASSERT_EQ(Xdotool({"key", "ctrl+v"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return g.input->Value() == "剪贴板estrel 4"; })) << g.input->Value();

    // Ctrl+C puts the value on the system clipboard.
    Clipboard::SetText("");
    ASSERT_EQ(Xdotool({"key", "ctrl+c"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return Clipboard::GetText() == "剪贴板estrel 4"; }))
        << Clipboard::GetText();

    // Return submits and the value stays.
    int submits = 0;
    g.input->onSubmit.Add([&] { ++submits; });
    ASSERT_EQ(Xdotool({"key", "Return"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return submits == 1; }));
    EXPECT_EQ(g.input->Value(), "剪贴板estrel 4");
}

TEST_F(UIDesktopTest, DragAndDropAndTheWheelWorkWithTheRealPointer) {
    // Drag the dot (root -160, -535) onto the drop box (root 160, -520), button held.
    MoveTo(-160, -535);
    ASSERT_EQ(Xdotool({"mousedown", "1"}), 0);
    for (float x = -140; x <= 160; x += 30)
        MoveTo(x, -535 + (x + 160) * 0.05f);
    MoveTo(160, -520);
    ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return g.dropResult->Text() == "放在了：DropTarget"; }))
        << g.dropResult->Text();

    // Wheel down over the scroll view's grid moves its content and its scroll bar.
    const float before = g.scrollView->transform()->LocalPosition().y;
    ClickAt(-180, -200, "5");
    EXPECT_TRUE(FramesUntil([&] { return g.scrollView->transform()->LocalPosition().y != before; }));
}

TEST_F(UIDesktopTest, PopupListOpensAndTakesTheClickedItemAndButtonsShowHover) {
    std::string changedTo;
    g.popup->onChange.Add([&] { changedTo = g.popup->Value(); });
    ClickAt(-180, 30);
    ASSERT_TRUE(FramesUntil([&] { return g.popup->IsOpen(); }));
    const auto items = g.popup->ItemObjects();
    ASSERT_EQ(items.size(), 3u);
    const Vector3 second = g.ui.root->transform()->InverseTransformPoint(items[1]->transform()->Position());
    ClickAt(second.x, second.y);
    EXPECT_TRUE(FramesUntil([&] { return g.popup->Value() == "困难"; })) << g.popup->Value();
    EXPECT_EQ(changedTo, "困难");
    EXPECT_TRUE(FramesUntil([&] { return !g.popup->IsOpen(); }));

    // The pointer resting over the cancel button tints its sprite; leaving restores it.
    auto* cancel = g.ui.root->transform()->Find("CancelButton")->gameObject()->GetComponent<UISprite>();
    ASSERT_NE(cancel, nullptr);
    MoveTo(120, 290);
    EXPECT_TRUE(FramesUntil([&] { return cancel->Tint().r < 0.95f; }));
    MoveTo(120, 150);
    EXPECT_TRUE(FramesUntil([&] { return cancel->Tint().r == 1.0f; }));
}

TEST_F(UIDesktopTest, DebugConsoleLogButtonTogglesThePanelAndClearEmptiesIt) {
    ASSERT_EQ(CoolFramework::DebugMessage::Instance(), g.console);
    ASSERT_FALSE(g.consolePanel->ActiveSelf());
    ClickAt(-285, -600); // 日志
    ASSERT_TRUE(FramesUntil([&] { return g.consolePanel->ActiveSelf(); }));
    // The panel draws over the widgets in the middle: dark where the toggles were.
    auto shot = Frame();
    const Color over = shot->GetPixel(kWidth / 2 + 40, kHeight / 2 - 50);
    EXPECT_LT(over.r + over.g + over.b, 0.4f) << ToString(over);
    // A click on the panel stays on the panel: the popup list under it does not open.
    ClickAt(-180, 30);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FALSE(g.popup->IsOpen());

    g.console->Print("一行日志");
    ClickAt(285, -600); // 清空
    EXPECT_TRUE(FramesUntil([&] { return g.consoleLabel->Text().empty(); })) << g.consoleLabel->Text();
    EXPECT_EQ(g.console->Text(), "");
    ClickAt(-285, -600);
    EXPECT_TRUE(FramesUntil([&] { return !g.consolePanel->ActiveSelf(); }));
}

TEST_F(UIDesktopTest, ResizedWindowRescalesTheUiAndKeepsHitTesting) {
    ASSERT_EQ(Xdotool({"windowsize", windowId, "540", "960"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return device->Width() == 540 && device->Height() == 960; }))
        << device->Width() << "x" << device->Height();
    width = 540;
    height = 960;
    auto shot = Frame();
    ASSERT_EQ(shot->Width(), 540);
    // The green fill at root (-30, 400) is at its new place: 0.75 pixels per unit.
    const Color c = shot->GetPixel(270 - 22, 480 - 300);
    EXPECT_GT(c.g, 0.7f) << ToString(c);
    EXPECT_LT(c.r, 0.35f) << ToString(c);
    ClickAt(-60, 290);
    EXPECT_TRUE(FramesUntil([&] { return g.clickCount->Text() == "点击次数：1"; })) << g.clickCount->Text();
}

TEST_F(UIDesktopTest, WindowShowsWhatWasDrawn) {
    auto drawn = Frame();
    ASSERT_TRUE(drawn);
    // The swap has reached the X server once a round trip has passed.
    XSync(xdisplay, False);
    const std::vector<uint8_t> screen = XScreenshot();
    ASSERT_EQ(screen.size(), static_cast<size_t>(kWidth) * kHeight * 3);
    int same = 0, nonBackground = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* s = &screen[(static_cast<size_t>(y) * kWidth + x) * 3];
            const uint8_t* d = &drawn->RawPixels()[(static_cast<size_t>(y) * kWidth + x) * 4];
            if (std::abs(s[0] - d[0]) <= 3 && std::abs(s[1] - d[1]) <= 3 && std::abs(s[2] - d[2]) <= 3)
                ++same;
            // The gallery's background is (28, 33, 43); widgets and text differ from it.
            if (std::abs(s[0] - 28) + std::abs(s[1] - 33) + std::abs(s[2] - 43) > 30)
                ++nonBackground;
        }
    const int total = kWidth * kHeight;
    // The moving tween label may differ by a frame; everything else matches.
    EXPECT_GT(same, total * 97 / 100) << same << " of " << total;
    EXPECT_GT(nonBackground, total / 5) << "the window looks blank";
    // The green fill of the filled bar is on screen where it was laid out.
    const int bx = kWidth / 2 + (-70 + 40) / 2, by = kHeight / 2 - 400 / 2;
    const uint8_t* bar = &screen[(static_cast<size_t>(by) * kWidth + bx) * 3];
    EXPECT_GT(bar[1], 170);
    EXPECT_LT(bar[0], 90);
}

// The gallery program as a person starts it: its window appears, answers the pointer,
// and Escape closes it with exit status 0.
TEST(UIDesktopProgramTest, GalleryOpensItsWindowAndEscapeQuits) {
    if (!GfxDevice::DisplayAvailable() || !XdotoolInstalled())
        GTEST_SKIP() << "needs a display and xdotool";
    ChildProcess gallery({KESTREL_GALLERY_EXE, "--width", "360", "--height", "640"},
                         {.out = Output::Null, .err = Output::Null});
    ASSERT_TRUE(gallery.Started()) << gallery.Error();
    // Wait for the window by its title (ASCII part: the pattern is matched bytewise).
    std::string id;
    for (int attempt = 0; attempt < 200 && id.empty(); ++attempt) {
        id = XdotoolOutput({"search", "--onlyvisible", "--name", "^Kestrel"});
        if (id.empty())
            SDL_Delay(50);
    }
    if (const size_t nl = id.find('\n'); nl != std::string::npos)
        id.resize(nl);
    ASSERT_FALSE(id.empty()) << "the gallery window did not appear";
    // A click on the background (nothing selected, so Escape is not for a widget), the
    // keyboard focus on the window, then Escape.
    EXPECT_EQ(Xdotool({"mousemove", "--window", id, "5", "320", "click", "1"}), 0);
    EXPECT_EQ(Xdotool({"windowfocus", id}), 0);
    EXPECT_EQ(Xdotool({"key", "Escape"}), 0);
    std::optional<int> status;
    for (int i = 0; i < 1000 && !(status = gallery.TryWait()); ++i)
        SDL_Delay(10);
    if (!status) {
        gallery.Kill(SIGKILL);
        gallery.Wait();
        FAIL() << "Escape did not close the gallery";
    }
    EXPECT_EQ(ExitCode(*status), 0) << *status;
}

} // namespace
