// Fixture pieces shared by the engine/core tests: an engine on a manual clock with
// the log captured and stderr quiet.
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine::testing {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        log = LogCapture::Install();
        RegisterCoreComponents();
        clock = std::make_shared<ManualClock>();
        engine = std::make_unique<Engine>(EngineConfig{.clock = clock});
    }
    void TearDown() override {
        engine.reset();
        log->Uninstall();
        Log::SetStderrEnabled(true);
    }
    // Advances the clock by dt and runs one frame.
    void Frame(double dt = 1.0 / 60) {
        clock->Advance(dt);
        engine->Step();
    }

    std::shared_ptr<LogCapture> log;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<Engine> engine;
};

} // namespace engine::testing
