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

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/gfx/GfxDevice.h"

#include <memory>
#include <utility>

namespace kestrel::test {

inline std::unique_ptr<engine::GfxDevice> HeadlessDevice(int width, int height) {
    return engine::GfxDevice::Create(
        {.mode = engine::DeviceMode::Headless, .width = width, .height = height});
}

// An engine on config's clock, or on a manual clock of its own when config names none.
inline std::unique_ptr<engine::Engine> ManualClockEngine(engine::EngineConfig config = {}) {
    if (!config.clock)
        config.clock = std::make_shared<engine::ManualClock>();
    return std::make_unique<engine::Engine>(std::move(config));
}

inline std::unique_ptr<engine::Engine> ManualClockEngine(int screenWidth, int screenHeight) {
    return ManualClockEngine({.screenWidth = screenWidth, .screenHeight = screenHeight});
}

} // namespace kestrel::test
