// What a headless scene test or benchmark runs on: a GL device without a window and an
// engine on a manual clock, both for a screen of the same size. Frames are stepped by
// hand (Engine::StepFrames); the engine goes before the device.
//
//   device = kestrel::test::HeadlessDevice(1600, 900);
//   engine = kestrel::test::ManualClockEngine(1600, 900);
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/gfx/GfxDevice.h"

#include <memory>

namespace kestrel::test {

inline std::unique_ptr<engine::GfxDevice> HeadlessDevice(int width, int height) {
    return engine::GfxDevice::Create(
        {.mode = engine::DeviceMode::Headless, .width = width, .height = height});
}

inline std::unique_ptr<engine::Engine> ManualClockEngine(int screenWidth, int screenHeight) {
    return std::make_unique<engine::Engine>(
        engine::EngineConfig{.clock = std::make_shared<engine::ManualClock>(),
                             .screenWidth = screenWidth,
                             .screenHeight = screenHeight});
}

} // namespace kestrel::test
