/*
 * Keeps the process-wide list of showcases, in the order they were added, and draws the test
 * picture pixel by pixel: bars in the rows below height / 3, then a checkerboard in the left half
 * and a gradient with a disc in the right.
 */
#include "render/framework/EffectShowcase.h"

#include "engine/gfx/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace {
std::vector<EffectShowcase>& Entries() {
    static std::vector<EffectShowcase> entries;
    return entries;
}
} // namespace

// The first entry of a name wins, so a family that registers twice does not appear twice.
void EffectShowcases::Add(EffectShowcase showcase) {
    for (const auto& e : Entries())
        if (e.name == showcase.name)
            return;
    Entries().push_back(std::move(showcase));
}

// Returns the live list, not a copy; a later Add can reallocate it and invalidate references to
// its entries.
const std::vector<EffectShowcase>& EffectShowcases::All() {
    return Entries();
}

std::shared_ptr<engine::Texture2D> EffectShowcases::TestPicture(int width, int height) {
    auto t = std::make_shared<engine::Texture2D>(width, height);
    const engine::Color bars[] = {{0.9f, 0.9f, 0.9f, 1},  {0.9f, 0.85f, 0.1f, 1}, {0.1f, 0.8f, 0.85f, 1},
                                  {0.1f, 0.75f, 0.1f, 1}, {0.85f, 0.1f, 0.8f, 1}, {0.85f, 0.1f, 0.1f, 1},
                                  {0.1f, 0.1f, 0.85f, 1}};
    // Width 240 gives cells of 10 pixels; the minimum of 2 also keeps widths under 24 from
    // dividing by zero below.
    const int cell = std::max(width / 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            engine::Color c;
            if (y < height / 3) {
                // Integer division picks the bar: at width 240, x = 120 gives 840 / 240 = 3, the
                // fourth colour.
                c = bars[std::min(x * 7 / std::max(width, 1), 6)];
            } else if (x < width / 2) {
                const bool light = ((x / cell) + (y / cell)) % 2 == 0;
                c = light ? engine::Color(0.95f, 0.95f, 0.95f, 1) : engine::Color(0.05f, 0.05f, 0.08f, 1);
            } else {
                // Runs from 0 towards 1 across the right half: at width 240, x = 180 gives 0.5, so
                // red is 0.5 and blue 0.45.
                const float u = static_cast<float>(x - width / 2) / std::max(width / 2, 1);
                const float v = static_cast<float>(y - height / 3) / std::max(height * 2 / 3, 1);
                c = engine::Color(0.2f + 0.6f * u, 0.3f + 0.4f * v, 0.7f - 0.5f * u, 1);
            }
            t->SetPixel(x, y, c);
        }
    // A white disc with a hard edge in the gradient.
    const float cx = width * 0.75f, cy = height * 0.66f, r = std::min(width, height) * 0.12f;
    // Runs after the first loop so the disc overwrites the gradient. Distances are taken from
    // pixel centres, hence the 0.5; a 240x120 picture gets a radius of 14.4, from its shorter
    // side.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) < r)
                t->SetPixel(x, y, engine::Color(1, 1, 1, 1));
    t->Apply();
    return t;
}
