/*
 * Halves a rendered cell and measures how far two such pictures lie apart. Alpha is averaged in
 * the halving but left out of the comparison.
 */
#include "render/showcase/ReferencePictures.h"

#include <algorithm>
#include <cstdlib>

namespace ReferencePictures {

std::shared_ptr<engine::Texture2D> Reduce(const engine::Texture2D& cell) {
    const int w = cell.Width() / 2, h = cell.Height() / 2;
    const std::vector<uint8_t>& src = cell.RawPixels();
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += src[(static_cast<size_t>(2 * y + dy) * cell.Width() + 2 * x + dx) * 4 + c];
                // Adding 2 rounds to nearest: 10, 10, 11, 11 sum to 42 and give 11 instead of 10.
                // Four bytes sum to at most 1020, so the result fits a byte.
                out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    auto reduced = std::make_shared<engine::Texture2D>(w, h, "reference cell");
    reduced->SetPixels32(w, h, std::move(out));
    return reduced;
}

Difference Compare(const engine::Texture2D& reference, const engine::Texture2D& cell, int channelTolerance) {
    Difference d;
    // One index runs through both buffers below, so unequal sizes must return here, reported as
    // the worst result.
    if (reference.Width() != cell.Width() || reference.Height() != cell.Height()) {
        d.sizeDiffers = true;
        d.maxChannel = 255;
        d.fractionOver = 1;
        return d;
    }
    const std::vector<uint8_t>& a = reference.RawPixels();
    const std::vector<uint8_t>& b = cell.RawPixels();
    size_t over = 0;
    const size_t pixels = a.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])));
        d.maxChannel = std::max(d.maxChannel, worst);
        // A pixel counts once, by its worst channel, and a difference equal to the tolerance
        // passes: with 8, a difference of 8 is not counted and 9 is.
        if (worst > channelTolerance)
            ++over;
    }
    d.fractionOver = pixels ? static_cast<float>(over) / static_cast<float>(pixels) : 0.0f;
    return d;
}

std::string FileName(const std::string& showcase, bool on) {
    return showcase + (on ? ".on.png" : ".off.png");
}

} // namespace ReferencePictures
