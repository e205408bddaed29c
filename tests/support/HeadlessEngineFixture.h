// A GoogleTest fixture for scene tests that draw: EngineFixture with a headless device
// that Open makes between the log capture and the engine, and that TearDown ends after
// the engine and before the capture. A suite adds its own set-up after Open and its own
// tear-down before HeadlessEngineFixture::TearDown.
//
//   class MySceneTest : public kestrel::test::HeadlessEngineFixture {
//       void SetUp() override { Open(64, 64, {.screenWidth = 64, .screenHeight = 64}); ... }
//   };
//
// A parameterised suite derives from this and ::testing::WithParamInterface<T>.
#pragma once

#include "engine/gfx/GfxDevice.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/HeadlessEngine.h"

#include <memory>
#include <utility>

namespace kestrel::test {

class HeadlessEngineFixture : public EngineFixture {
protected:
    // A device of width x height, then the engine with config's screen (the engine's
    // 720 x 1280 reference unless config names another).
    void Open(int width, int height, engine::EngineConfig config = {}) {
        CaptureLog();
        device = HeadlessDevice(width, height);
        StartEngine(std::move(config));
    }
    void TearDown() override {
        engine.reset();
        device.reset();
        EngineFixture::TearDown();
    }

    std::unique_ptr<engine::GfxDevice> device;
};

} // namespace kestrel::test
