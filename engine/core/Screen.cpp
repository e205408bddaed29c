/*
 * Holds the screen size and sleep time-out in process-wide atomics, starting at 720 by 1280 and
 * the system setting until a setter replaces them.
 */
#include "engine/core/Screen.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> g_width{720}, g_height{1280}, g_sleepTimeout{Screen::SystemSetting};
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
int Screen::SleepTimeout() {
    return g_sleepTimeout;
}
void Screen::SetSleepTimeout(int value) {
    g_sleepTimeout = value;
}

} // namespace engine
