// A GoogleTest fixture for tests on the engine: the log captured and kept off stderr, and
// an engine on a manual clock that Frame steps by hand. Open does both; a suite that has
// set-up of its own between the two calls CaptureLog and StartEngine itself. TearDown
// ends the engine, then the capture; a suite's own tear-down goes before it.
//
//   class MyTest : public kestrel::test::EngineFixture {
//       void SetUp() override { Open(); ... }
//   };
//
// HeadlessEngineFixture.h adds a headless device for tests that draw.
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/ManualClockEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace kestrel::test {

class EngineFixture : public ::testing::Test {
protected:
    void Open(engine::EngineConfig config = {}) {
        CaptureLog();
        StartEngine(std::move(config));
    }
    void CaptureLog() {
        engine::Log::SetStderrEnabled(false);
        log = engine::LogCapture::Install();
    }
    // The engine on `clock`, with config's screen.
    void StartEngine(engine::EngineConfig config = {}) {
        config.clock = clock;
        engine = ManualClockEngine(std::move(config));
    }
    void TearDown() override {
        engine.reset();
        if (log)
            log->Uninstall();
        engine::Log::SetStderrEnabled(true);
    }
    // Advances the clock by dt and runs one frame.
    void Frame(double dt = 1.0 / 60) {
        clock->Advance(dt);
        engine->Step();
    }

    std::shared_ptr<engine::LogCapture> log;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::Engine> engine;
};

} // namespace kestrel::test
