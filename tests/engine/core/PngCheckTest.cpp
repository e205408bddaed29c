// The chunk check that runs before a PNG image reaches the decoder.
#include "engine/core/PngCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Lays out one PNG chunk as big-endian length, type, zeroed data and zeroed CRC, which comes to
// length + 12 bytes. It copies four characters from type, so shorter strings must not be passed.
std::vector<uint8_t> Chunk(const char* type, size_t length) {
    std::vector<uint8_t> out = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                uint8_t(length)};
    out.insert(out.end(), type, type + 4);
    out.resize(out.size() + length + 4, 0); // data and a CRC the check does not read
    return out;
}

std::vector<uint8_t> Png(std::initializer_list<std::vector<uint8_t>> chunks) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const auto& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// With an 8-byte signature and a 25-byte IHDR, the second chunk begins at byte 33. A 10-byte IDAT
// there ends at 55, the position the later errors name.
TEST(PngCheckTest, NamesTheChunkThatIsWrong) {
    const auto ihdr = Chunk("IHDR", 13), idat = Chunk("IDAT", 10), iend = Chunk("IEND", 0);
    std::vector<uint8_t> cut = Png({ihdr, idat});
    // The IDAT now lacks the last 3 bytes of its CRC, which counts as running past the end.
    cut.resize(cut.size() - 3);
    const struct {
        std::vector<uint8_t> bytes;
        std::string error;
    } cases[] = {
        {Png({ihdr, idat, iend}), ""},
        {Png({ihdr, idat, Chunk("IDAT", 0), iend}), "PNG chunk IDAT at byte 55 is empty"},
        {Png({ihdr, Chunk("IDAT", 0), idat, iend}), "PNG chunk IDAT at byte 33 is empty"},
        {cut, "PNG chunk IDAT at byte 33 runs past the end of the image"},
        {Png({ihdr, idat}), "PNG image ends at byte 55 without its IEND chunk"},
        {Png({ihdr, {0, 0, 0}}), "PNG chunk at byte 33 is cut off"},
        {Png({ihdr, Chunk("\x01\x02xy", 1), iend}), ""},
        {{'G', 'I', 'F', '8', '9', 'a'}, ""}, // not PNG: the decoder's business
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::PngChunkError(c.bytes), c.error) << c.error;
    auto huge = Png({ihdr});
    // Claims 4294967295 data bytes with only 8 present. Adding the 12 bytes of overhead in 32 bits
    // would wrap to 11 and let the chunk pass.
    huge.insert(huge.end(), {0xff, 0xff, 0xff, 0xff, 'I', 'D', 'A', 'T'});
    huge.resize(huge.size() + 8);
    EXPECT_EQ(engine::PngChunkError(huge), "PNG chunk IDAT at byte 33 runs past the end of the image");
}

} // namespace
