// An engine on a manual clock for tests and benchmarks that step frames by hand
// (Engine::StepFrames). HeadlessEngine.h adds a GL device without a window.
//
//   engine = kestrel::test::ManualClockEngine(1600, 900);
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"

#include <memory>
#include <utility>

namespace kestrel::test {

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
