/*
 * Draws a numbered test frame as RGBA bytes: scrolling colour bars that darken downwards, a white
 * sweep, and a text plate painted last, on top. Render is the entry point and calls BuildTextMask
 * when the frame size differs from the one the mask was made for. The two share the mask, its size
 * and the plate rectangle, so the mask has to be current before the plate is drawn.
 */
#include "livevideo/TestPattern.h"

#include "engine/gfx/Texture2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cmath>

namespace CoolFramework {

namespace {

// Seven bars: white, yellow, cyan, green, magenta, red, blue.
constexpr uint8_t kBars[7][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                 {235, 16, 235},  {235, 16, 16},  {16, 16, 235}};

} // namespace

// The size is recorded before the font is looked up, so a build without a font is not repeated
// until the size changes.
void TestPattern::BuildTextMask(int width, int height) {
    m_maskWidth = width;
    m_maskHeight = height;
    m_mask.assign(static_cast<size_t>(width) * height, 0);
    const int pixelSize = std::max(8, height / 6);
    const int margin = std::max(2, pixelSize / 4);
    // Starts as an empty plate two margins wide, which stays if there is no font or text. At 160 x
    // 90 the text is 15 pixels high and the margin 3, giving a plate of 6 x 21.
    m_plate = {0, 0, std::min(width, margin * 2), std::min(height, pixelSize + margin * 2)};
    auto font = engine::Font::Default();
    if (!font || m_text.empty())
        return;
    const float ascender = font->Ascender(pixelSize);
    float pen = static_cast<float>(margin);
    const int baseline = margin + static_cast<int>(std::lround(ascender));
    for (char32_t c : engine::utf8::Decode(m_text)) {
        const engine::Glyph& g = font->GetGlyph(c, pixelSize);
        if (!g.valid)
            continue;
        const auto& atlas = font->AtlasTexture();
        const int aw = atlas->Width(), ah = atlas->Height();
        const auto& px = atlas->RawPixels();
        const int ax = static_cast<int>(std::lround(g.u0 * aw));
        const int ay = static_cast<int>(std::lround(g.v0 * ah));
        const int ox = static_cast<int>(std::lround(pen)) + g.bearingX;
        const int oy = baseline - g.bearingY;
        for (int row = 0; row < g.height; ++row) {
            const int y = oy + row;
            if (y < 0 || y >= height)
                continue;
            for (int col = 0; col < g.width; ++col) {
                const int x = ox + col;
                if (x < 0 || x >= width)
                    continue;
                const uint8_t a = px[(static_cast<size_t>(ay + row) * aw + ax + col) * 4 + 3];
                uint8_t& m = m_mask[static_cast<size_t>(y) * width + x];
                // Keeps the stronger coverage, so where glyph boxes overlap the later one cannot
                // erase the earlier.
                m = std::max(m, a);
            }
        }
        pen += g.advance;
    }
    // The plate ends one margin after the last advance and is clipped to the frame, so the drawing
    // loop stays inside the buffer.
    m_plate.width = std::min(width, static_cast<int>(std::lround(pen)) + margin);
}

void TestPattern::Render(int width, int height, uint64_t sequence, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) {
        rgba.clear();
        return;
    }
    if (width != m_maskWidth || height != m_maskHeight)
        BuildTextMask(width, height);
    rgba.resize(static_cast<size_t>(width) * height * 4);
    const int barWidth = std::max(1, width / 7);
    // The remainder is taken in 64 bits before narrowing, so large sequence numbers still give an
    // offset within the row.
    const int shift = static_cast<int>(sequence % static_cast<uint64_t>(width));
    const int sweep = static_cast<int>((sequence * 3) % static_cast<uint64_t>(width));
    const int sweepWidth = std::max(1, width / 32);
    // One row of colours serves every row; rows only differ in their shade.
    m_row.resize(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        // Width rarely divides by seven, so the last % 7 keeps the index inside kBars: at width
        // 160 a bar is 22 wide, and position 155 gives 7, which wraps to the first colour.
        const int bar = (((x + shift) % width) / barWidth) % 7;
        const int d = x - sweep;
        const bool swept = d >= 0 && d < sweepWidth;
        for (int c = 0; c < 3; ++c)
            m_row[static_cast<size_t>(x) * 3 + c] = swept ? 255 : kBars[bar][c];
    }
    uint8_t shadeOf[256];
    for (int y = 0; y < height; ++y) {
        // Runs from 255 in the top row to 160 in the bottom one; a one-row frame gets 160, without
        // dividing by zero.
        const int shade = 160 + (95 * (height - 1 - y)) / std::max(1, height - 1); // darker downwards
        // 255 marks the sweep, since bar channels stop at 235, and stays undimmed. In the bottom
        // row 235 becomes 147.
        for (int v = 0; v < 256; ++v)
            shadeOf[v] = static_cast<uint8_t>(v == 255 ? 255 : v * shade / 255);
        uint8_t* p = &rgba[static_cast<size_t>(y) * width * 4];
        const uint8_t* c = m_row.data();
        for (int x = 0; x < width; ++x, p += 4, c += 3) {
            p[0] = shadeOf[c[0]];
            p[1] = shadeOf[c[1]];
            p[2] = shadeOf[c[2]];
            p[3] = 255;
        }
    }
    // The plate: white with black text.
    for (int y = m_plate.y; y < m_plate.y + m_plate.height; ++y) {
        uint8_t* row = &rgba[static_cast<size_t>(y) * width * 4];
        for (int x = m_plate.x; x < m_plate.x + m_plate.width; ++x) {
            const uint8_t ink = m_mask[static_cast<size_t>(y) * width + x];
            const uint8_t v = static_cast<uint8_t>(255 - ink);
            uint8_t* p = row + x * 4;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
}

} // namespace CoolFramework
