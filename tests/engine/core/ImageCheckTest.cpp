// The structure checks that run before a PNG or JPEG image reaches the decoder.
#include "engine/core/ImageCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Written into a vector of its final size: growing a four-byte vector by insert makes
// GCC 12 at -O2 warn of a copy out of bounds that never happens.
std::vector<uint8_t> Chunk(const char* type, size_t length) {
    std::vector<uint8_t> out(4 + 4 + length + 4, 0); // length, type, data, a CRC the check does not read
    for (size_t i = 0; i < 4; ++i)
        out[i] = uint8_t(length >> (24 - 8 * i));
    std::copy(type, type + 4, out.begin() + 4);
    return out;
}

std::vector<uint8_t> Png(std::initializer_list<std::vector<uint8_t>> chunks) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const auto& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// The byte positions follow from the chunk sizes: 8 signature bytes put IHDR at 8, its 25 bytes
// put the next chunk at 33, and a 10-byte IDAT takes 22 more, so the third chunk starts at 55.
TEST(ImageCheckTest, NamesThePngChunkThatIsWrong) {
    const auto ihdr = Chunk("IHDR", 13), idat = Chunk("IDAT", 10), iend = Chunk("IEND", 0);
    std::vector<uint8_t> cut = Png({ihdr, idat});
    // Leaves 52 bytes, while the IDAT at byte 33 needs to reach 55.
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
    // The largest length four bytes can hold. In 32-bit arithmetic 0xffffffff + 12 would wrap to
    // 11 and seem to fit into the 16 bytes that follow byte 33, so the check must not compute the
    // chunk's end that way.
    huge.insert(huge.end(), {0xff, 0xff, 0xff, 0xff, 'I', 'D', 'A', 'T'});
    huge.resize(huge.size() + 8);
    EXPECT_EQ(engine::PngChunkError(huge), "PNG chunk IDAT at byte 33 runs past the end of the image");
}

TEST(ImageCheckTest, NamesAJpegHuffmanTableWithTooManyCodes) {
    // The table starts at byte 7, after a fill byte, the marker and a length far beyond the data.
    // Just three of its 16 counts are present, 0, 243 and 45, and they already add up to 288.
    const std::vector<uint8_t> tooMany = {0xff, 0xd8, 0xff, 0xff, 0xc4, 0x12, 0x00, 0x00, 0x00, 0xf3, 0x2d};
    EXPECT_EQ(engine::JpegSegmentError(tooMany), "JPEG Huffman table at byte 7 has 288 codes, at most 256");
    EXPECT_EQ(engine::ImageStructureError(tooMany), engine::JpegSegmentError(tooMany));

    // A comment, a scan with entropy-coded data (a stuffed 0xff and a restart), then one
    // Huffman segment of two tables: 2 codes, then `codes`.
    const auto jpeg = [](size_t codes) {
        std::vector<uint8_t> out = {0xff, 0xd8, 0xff, 0xfe, 0x00, 0x04, 'h',  'i',  0xff, 0xda, 0x00, 0x02,
                                    0x12, 0xff, 0x00, 0x34, 0xff, 0xd0, 0x56, 0xff, 0xc4, 0x00, 0x00};
        // Two length bytes, the first table (one id byte, 16 counts, 2 symbols) and the second
        // with its symbols. For 257 codes that is 295, stored as 01 27.
        const size_t length = 2 + (17 + 2) + (17 + codes);
        out[21] = static_cast<uint8_t>(length >> 8);
        out[22] = static_cast<uint8_t>(length);
        out.insert(out.end(), {0x00, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8}); // at byte 23
        out.insert(out.end(), {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 255});     // at byte 42
        // The last two counts are now codes - 255 and 255, so they sum to codes: 2 + 255 for 257.
        // This holds for codes from 255 to 510.
        out[out.size() - 2] = static_cast<uint8_t>(codes - 255);
        out.resize(out.size() + codes, 0);
        out.insert(out.end(), {0xff, 0xd9});
        return out;
    };
    EXPECT_EQ(engine::JpegSegmentError(jpeg(257)),
              "JPEG Huffman table at byte 42 has 257 codes, at most 256");
    EXPECT_EQ(engine::JpegSegmentError(jpeg(256)), "");
    // Fill bytes stand even before the first marker; the counts 255 and 2 make 257.
    const std::vector<uint8_t> filled = {0xff, 0xff, 0xff, 0xd8, 0xff, 0xc4, 0x00, 0x13, 0x00, 0xff, 0x02};
    EXPECT_EQ(engine::JpegSegmentError(filled), "JPEG Huffman table at byte 8 has 257 codes, at most 256");
    // The data ends before the second marker's code, which leaves no table to report.
    const std::vector<uint8_t> cut = {0xff, 0xd8, 0xff};
    EXPECT_EQ(engine::JpegSegmentError(cut), "");
}

} // namespace
