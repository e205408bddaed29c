// A headless device per test and pixel helpers for GL suites.
#pragma once

#include "engine/gfx/Texture2D.h"
#include "tests/support/HeadlessEngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::test {

class GfxTest : public kestrel::test::HeadlessEngineFixture {
protected:
    void SetUp() override { Open(64, 64, {.screenWidth = 64, .screenHeight = 64}); }
    // Reads the backbuffer once and answers later calls from that copy; a test that draws again
    // must reset frame first.
    Color Pixel(int x, int y) {
        if (!frame)
            frame = device->ReadBackbuffer();
        return frame->GetPixel(x, y);
    }
    std::shared_ptr<Texture2D> frame;
};

// The default margin is about five steps of an 8-bit channel, so 0.5 stored as 128 / 255 passes.
inline bool Near(Color a, Color b, float tolerance = 0.02f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

} // namespace engine::test
