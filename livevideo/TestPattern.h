// TestPattern: the picture a locally served stream shows. Colour bars that scroll one
// step per frame, a white bar sweeping across, and the stream id written in black on a
// white plate in the top-left corner, so whoever looks at a surface sees which stream
// it shows and that it moves.
//
//   TestPattern pattern("stream-bob");
//   pattern.Render(160, 90, frameNumber, rgba);   // RGBA8, top row first
//
// The text comes from the default UI font, rasterised once per pattern and size; without
// a font the plate stays empty (logged once by the font).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CoolFramework {

class TestPattern {
public:
    TestPattern() = default;
    explicit TestPattern(std::string text) : m_text(std::move(text)) {}

    const std::string& Text() const { return m_text; }
    // Fills rgba (resized to width * height * 4) with frame number `sequence`.
    void Render(int width, int height, uint64_t sequence, std::vector<uint8_t>& rgba);

    // The plate: the top-left rectangle holding the text.
    struct Plate {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Plate PlateRect() const { return m_plate; }

private:
    void BuildTextMask(int width, int height);

    std::string m_text;
    int m_maskWidth = 0, m_maskHeight = 0;
    std::vector<uint8_t> m_mask; // text coverage 0..255 over the whole frame
    Plate m_plate;
    std::vector<uint8_t> m_row; // RGB of one row before shading
};

} // namespace CoolFramework
