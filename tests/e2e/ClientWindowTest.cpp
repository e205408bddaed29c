// The client in a window on the test's display (CI runs it under Xvfb): the same start
// as a player's, drawn into a real SDL window, read back for the screenshot.
#include "ClientFixture.h"

#include "engine/gfx/ImageCodec.h"

#include <gmock/gmock.h>

#if KESTREL_E2E_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <set>

namespace kestrel::e2e {
namespace {

using ::testing::HasSubstr;

// Both tests run the client as a separate process and judge it from outside, by exit code, log
// text and the picture file it leaves. The first lets the run end by itself and then counts the
// colours in the decoded picture. The second, built only with KESTREL_E2E_X11, waits for a log
// line, finds the window through Xlib, sends it a close message and waits for the process to end.
// Without a display both skip instead of failing.
TEST_F(ClientTest, TheWindowShowsTheGameAndTheClientStopsAfterItsFrames) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    const std::string entered = "HotFix_Main.recMsgHandler #1: hello from HotFix_Kestrel 1.0.2";
    const fs::path shot = dir / "window.png";
    std::vector<std::string> args = {"--settings", Settings(PatchHost(), GameHost()).string(),
                                     "--data",     (dir / "data").string(),
                                     "--window",   "--frames",
                                     "3000",       "--quit-on-log",
                                     entered,      "--screenshot",
                                     shot.string()};
    const ClientRun run = RunKestrel(args, dir / "client.log");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("kestrel: window 720x1280"));
    EXPECT_THAT(run.log, HasSubstr("(line logged)"));
    const std::string bytes = ReadText(shot);
    const auto image = engine::image::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(image.error.empty()) << image.error;
    std::set<uint32_t> colours;
    // Red, green and blue are packed into one number and alpha is left out, so bytes 1, 2, 3 give
    // 0x030201 whatever their opacity. The bound i + 3 keeps all four bytes of a pixel inside the
    // buffer.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 16u) << "the window's picture is blank";
}

#if KESTREL_E2E_X11
// The top-level window titled title, searched from root; 0 when there is none.
Window FindWindow(Display* display, Window root, const std::string& title) {
    char* name = nullptr;
    // XFetchName allocates the name, so it is freed before either way out of this block.
    if (XFetchName(display, root, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match)
            return root;
    }
    Window parent = 0, rootReturn = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return 0;
    Window found = 0;
    // The search goes depth first and ends through the loop condition, not a return, so the child
    // list is still freed below.
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindWindow(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

// What a window manager sends when the player clicks the close box.
void RequestClose(Display* display, Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes the receiver read the data as longs, which is why the atom goes into data.l.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    // XSendEvent only queues the request. Without the flush it could stay in this process while
    // the test waits for the client to exit.
    XFlush(display);
}

TEST_F(ClientTest, ClosingTheWindowStopsTheClientThroughTheQuitNotification) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        GTEST_SKIP() << "no display";
    const fs::path shot = dir / "closed.png";
    // The frame limit is set very high so that the close message, not the frame count, ends the
    // run.
    ClientProcess client = StartKestrel({"--settings", Settings(PatchHost(), GameHost()).string(), "--data",
                                         (dir / "data").string(), "--window", "--frames", "1000000",
                                         "--screenshot", shot.string()},
                                        dir / "client.log");
    ASSERT_TRUE(client.WaitForLog("资源加载完成，进入游戏！")) << ReadText(client.logFile);
    Window window = 0;
    // The window is polled up to 100 times with 50 ms between tries, about five seconds in all.
    for (int i = 0; i < 100 && !window; ++i) {
        window = FindWindow(display, DefaultRootWindow(display), "Kestrel");
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(window, 0u) << "no window titled Kestrel";
    RequestClose(display, window);
    const ClientRun run = client.Wait(60);
    XCloseDisplay(display);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("(window closed)"));
    EXPECT_THAT(run.log, HasSubstr("screenshot: " + shot.string()));
}
#endif

} // namespace
} // namespace kestrel::e2e
