// A headless device per test and pixel helpers for GL suites.
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::test {

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        log = LogCapture::Install();
        engine = std::make_unique<Engine>(EngineConfig{.clock = std::make_shared<ManualClock>()});
        device = GfxDevice::Create({.mode = DeviceMode::Headless, .width = 64, .height = 64});
    }
    void TearDown() override {
        // Takes things down in the reverse order of SetUp. The log goes last, so messages logged
        // while the device and engine shut down are still captured.
        device.reset();
        engine.reset();
        log->Uninstall();
        Log::SetStderrEnabled(true);
    }
    // Reads the backbuffer once and keeps it in frame, so a test that draws again must reset frame
    // before the next call. Row 0 is the top.
    Color Pixel(int x, int y) {
        if (!frame)
            frame = device->ReadBackbuffer();
        return frame->GetPixel(x, y);
    }
    std::shared_ptr<LogCapture> log;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GfxDevice> device;
    std::shared_ptr<Texture2D> frame;
};

// The default tolerance is about five steps of an 8-bit channel (5 / 255). Alpha is compared as
// well.
inline bool Near(Color a, Color b, float tolerance = 0.02f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

} // namespace engine::test
