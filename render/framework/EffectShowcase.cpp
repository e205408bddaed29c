/*
 * Keeps a process-wide list of effect entries and paints two pictures for showing effects on. Both
 * pictures are computed pixel by pixel from the position and size alone, with no random state, so
 * a given size gives the same pixels on each run. The landscape is built from layers: an integer
 * hash feeds a smooth noise, several octaves of that noise are summed, and the sums choose the
 * colours and the borders between the regions.
 */
#include "render/framework/EffectShowcase.h"

#include "engine/gfx/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// The list is created on the first call, so Add works even from another file's static initialiser.
std::vector<EffectShowcase>& Entries() {
    static std::vector<EffectShowcase> entries;
    return entries;
}
} // namespace

// The first entry of a name wins and a later one is dropped silently. Adding can reallocate the
// vector, so references to elements taken from All do not survive a later Add.
void EffectShowcases::Add(EffectShowcase showcase) {
    for (const auto& e : Entries())
        if (e.name == showcase.name)
            return;
    Entries().push_back(std::move(showcase));
}

const std::vector<EffectShowcase>& EffectShowcases::All() {
    return Entries();
}

std::shared_ptr<engine::Texture2D> EffectShowcases::TestPicture(int width, int height) {
    auto t = std::make_shared<engine::Texture2D>(width, height);
    const engine::Color bars[] = {{0.9f, 0.9f, 0.9f, 1},  {0.9f, 0.85f, 0.1f, 1}, {0.1f, 0.8f, 0.85f, 1},
                                  {0.1f, 0.75f, 0.1f, 1}, {0.85f, 0.1f, 0.8f, 1}, {0.85f, 0.1f, 0.1f, 1},
                                  {0.1f, 0.1f, 0.85f, 1}};
    // At least 2 pixels, which also keeps the divisions by cell below away from zero when width is
    // under 24. A width of 240 gives cells of 10.
    const int cell = std::max(width / 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            engine::Color c;
            if (y < height / 3) {
                // Seven equal bars: at width 70, x = 9 gives 63 / 70 = 0 and x = 69 gives 483 / 70
                // = 6, the last index.
                c = bars[std::min(x * 7 / std::max(width, 1), 6)];
            } else if (x < width / 2) {
                const bool light = ((x / cell) + (y / cell)) % 2 == 0;
                c = light ? engine::Color(0.95f, 0.95f, 0.95f, 1) : engine::Color(0.05f, 0.05f, 0.08f, 1);
            } else {
                const float u = static_cast<float>(x - width / 2) / std::max(width / 2, 1);
                const float v = static_cast<float>(y - height / 3) / std::max(height * 2 / 3, 1);
                c = engine::Color(0.2f + 0.6f * u, 0.3f + 0.4f * v, 0.7f - 0.5f * u, 1);
            }
            t->SetPixel(x, y, c);
        }
    // A white disc with a hard edge in the gradient.
    const float cx = width * 0.75f, cy = height * 0.66f, r = std::min(width, height) * 0.12f;
    // A second pass, so the disc overwrites the gradient. Distances are taken from pixel centres,
    // hence the 0.5.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) < r)
                t->SetPixel(x, y, engine::Color(1, 1, 1, 1));
    t->Apply();
    return t;
}

namespace {

// The arithmetic is unsigned so that overflow wraps by definition, and negative coordinates are
// valid input.
float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 24 bits, because a float holds each integer up to 0xffffff exactly. The result runs
    // from 0 to 1, both included.
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
}

float Noise(float x, float y, int seed) {
    // Floor, not a plain cast, so that negative positions work: -0.5 falls in cell -1 with
    // fraction 0.5.
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    // Smoothstep weights flatten the slope at the cell borders, which hides the grid. A fraction
    // of 0.25 becomes 0.0625 * 2.5 = 0.156.
    const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * ux) + ((c + (d - c) * ux) - (a + (b - a) * ux)) * uy;
}

// Sums octaves of halving weight and roughly doubling frequency, each with its own seed. Dividing
// by the summed weights (0.96875 for five octaves) keeps the result in 0..1, so octaves must be at
// least 1.
float Fbm(float x, float y, int seed, int octaves = 5) {
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise(x, y, seed + i * 17);
        norm += amplitude;
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }
    return sum / norm;
}

engine::Color Mix(engine::Color a, engine::Color b, float t) {
    // Callers pass weights outside 0..1 on purpose and rely on this clamp to get thresholds.
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

} // namespace

std::shared_ptr<engine::Texture2D> EffectShowcases::LandscapePicture(int width, int height) {
    auto t = std::make_shared<engine::Texture2D>(width, height);
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // u across, v down, both 0..1; the noise scale follows the height so the
            // picture keeps its look at every size.
            const float u = x / w, v = y / h, s = 1.0f / h;
            engine::Color c;
            // The skyline depends on u only, so it is one height per column. It lies between 0.2
            // and 0.58, so v / far below never divides by zero.
            const float far = 0.2f + 0.3f * Fbm(u * 2.5f, 0.5f, 1) + 0.08f * Fbm(u * 12, 1.5f, 2);
            const float near = 0.57f + 0.06f * Fbm(u * 2 + 4, 2.5f, 3);
            const float shore = 0.72f;
            if (v < far) {
                // Sky, bright at the horizon, with soft clouds.
                c = Mix({0.28f, 0.48f, 0.82f, 1}, {0.78f, 0.86f, 0.95f, 1}, v / far);
                const float cloud = Fbm(x * s * 3.5f, y * s * 9.0f, 4);
                // Noise of 0.5 or less leaves the sky bare; from about 0.83 the cloud is at full
                // strength.
                c = Mix(c, {0.97f, 0.97f, 0.98f, 1}, (cloud - 0.5f) * 3.0f);
            } else if (v < near) {
                // Distant mountains: blue-grey, lighter with distance, snow on the tops.
                const float rock = Fbm(x * s * 12, y * s * 12, 5);
                c = Mix({0.36f, 0.42f, 0.52f, 1}, {0.5f, 0.55f, 0.62f, 1}, rock);
                // Snow fades out 0.035 below the skyline. At the skyline itself a rock value of
                // 0.7 gives 0.035 * 40 * 1.0 = 1.4, clamped to full snow.
                c = Mix(c, {0.92f, 0.94f, 0.97f, 1}, (far + 0.035f - v) * 40.0f * (rock + 0.3f));
            } else if (v < shore) {
                // Forested hills: dark greens with the texture of tree crowns.
                const float crowns = Fbm(x * s * 40, y * s * 40, 6);
                c = Mix({0.1f, 0.22f, 0.1f, 1}, {0.26f, 0.42f, 0.18f, 1}, crowns * 1.3f - 0.15f);
            } else if (v < 0.82f) {
                // The lake: the sky's colour with ripples and the hills' dark reflection.
                const float ripple = Noise(x * s * 6, y * s * 90, 7);
                c = Mix({0.16f, 0.3f, 0.42f, 1}, {0.55f, 0.68f, 0.82f, 1}, 0.3f + 0.6f * ripple);
                // The reflection is strongest at the shore, 0.04 * 14 = 0.56, and is gone from v =
                // 0.76 down.
                c = Mix(c, {0.08f, 0.16f, 0.1f, 1}, (0.76f - v) * 14.0f);
            } else {
                // The meadow: yellow-green grass blades and a few flowers.
                const float grass = Fbm(x * s * 90, y * s * 20, 8, 3);
                c = Mix({0.28f, 0.45f, 0.12f, 1}, {0.62f, 0.7f, 0.22f, 1}, grass * 1.4f - 0.2f);
                // The integer division gives each 3 by 3 block one hash, so a flower is a block of
                // pixels; about 1.5% of the blocks pass.
                if (Hash(x / 3, y / 3, 9) > 0.985f)
                    c = Mix(c, {0.95f, 0.85f, 0.3f, 1}, 0.8f);
            }
            // Sensor grain, as in a photograph taken in dim light.
            const float grain = (Hash(x, y, 10) - 0.5f) * 0.08f;
            c = {std::clamp(c.r + grain, 0.0f, 1.0f), std::clamp(c.g + grain, 0.0f, 1.0f),
                 std::clamp(c.b + grain, 0.0f, 1.0f), 1};
            t->SetPixel(x, y, c);
        }
    t->Apply();
    return t;
}
