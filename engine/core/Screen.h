// Screen size and sleep time-out. The window (or the headless surface) sets the size;
// tests and headless runs choose it.
#pragma once

namespace engine {

struct Screen {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    static int Width();
    static int Height();
    static void SetSize(int width, int height);
    static int SleepTimeout();
    static void SetSleepTimeout(int value);
};

} // namespace engine
