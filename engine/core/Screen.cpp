/*
 * Holds the screen size, dpi and sleep time-out in process-wide atomics. Each is stored by itself,
 * so a reader on another thread can see a new width with the old height.
 */
#include "engine/core/Screen.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> g_width{720}, g_height{1280}, g_sleepTimeout{Screen::SystemSetting};
std::atomic<float> g_dpi{96};
} // namespace

int Screen::Width() {
    return g_width;
}
int Screen::Height() {
    return g_height;
}
void Screen::SetSize(int width, int height) {
    g_width = width;
    g_height = height;
}
float Screen::Dpi() {
    return g_dpi;
}
void Screen::SetDpi(float dpi) {
    g_dpi = dpi;
}
int Screen::SleepTimeout() {
    return g_sleepTimeout;
}
void Screen::SetSleepTimeout(int value) {
    g_sleepTimeout = value;
}

} // namespace engine
