// What a headless scene test or benchmark runs on: a GL device without a window and an
// engine on a manual clock. Frames are stepped by hand (Engine::StepFrames); the engine
// goes before the device. The engine's screen is the one its config names (the 720 x 1280
// reference by default), whatever the device's size.
//
//   device = kestrel::test::HeadlessDevice(1600, 900);
//   engine = kestrel::test::ManualClockEngine(1600, 900);
//
// HeadlessEngineFixture.h builds a GoogleTest fixture on these.
#pragma once

#include "engine/gfx/GfxDevice.h"
#include "tests/support/ManualClockEngine.h"

#include <memory>

namespace kestrel::test {

inline std::unique_ptr<engine::GfxDevice> HeadlessDevice(int width, int height) {
    return engine::GfxDevice::Create(
        {.mode = engine::DeviceMode::Headless, .width = width, .height = height});
}

} // namespace kestrel::test
