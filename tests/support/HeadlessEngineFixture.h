// A GoogleTest fixture for scene tests on the headless device: the log captured and kept
// off stderr, a device and an engine on a manual clock made by Open, and all three torn
// down by TearDown in the order they need (engine, device, log). A suite adds its own
// set-up after Open and its own tear-down before HeadlessEngineFixture::TearDown.
//
//   class MySceneTest : public kestrel::test::HeadlessEngineFixture {
//       void SetUp() override { Open(64, 64, {.screenWidth = 64, .screenHeight = 64}); ... }
//   };
//
// A parameterised suite derives from this and ::testing::WithParamInterface<T>.
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/GfxDevice.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrel::test {

class HeadlessEngineFixture : public ::testing::Test {
protected:
    // A device of width x height, then the engine on `clock` with config's screen.
    void Open(int width, int height, engine::EngineConfig config = {}) {
        engine::Log::SetStderrEnabled(false);
        log = engine::LogCapture::Install();
        device = HeadlessDevice(width, height);
        config.clock = clock;
        engine = ManualClockEngine(std::move(config));
    }
    void TearDown() override {
        engine.reset();
        device.reset();
        if (log)
            log->Uninstall();
        engine::Log::SetStderrEnabled(true);
    }

    std::shared_ptr<engine::LogCapture> log;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::GfxDevice> device;
    std::unique_ptr<engine::Engine> engine;
};

} // namespace kestrel::test
