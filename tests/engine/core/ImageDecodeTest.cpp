// Pictures from outside through the one decoding entry point: sound ones decode, hostile
// ones are refused with a text that says what is wrong, and a bomb is refused before its
// pixels are allocated.
#include "engine/core/ImageDecode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

// Writers of the test's own, to make real pictures to break.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

using Bytes = std::vector<uint8_t>;

// stb calls this with successive pieces of the encoded file, so each piece is added at the end of
// the Bytes that context points to, and the file builds up in order.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// w × h, each pixel (x * 16, y * 16, 128, 255 - x); channels 1, 3 or 4.
Bytes Pixels(int w, int h, int channels) {
    // The cast comes first so that the whole product is computed in size_t, not int.
    Bytes px(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The uint8_t casts wrap once x or y reaches 16. The 16 × 8 pictures used here stop at
            // 15 * 16 = 240 and 7 * 16 = 112, so neighbouring pixels stay distinct and in order.
            const uint8_t v[4] = {uint8_t(x * 16), uint8_t(y * 16), 128, uint8_t(255 - x)};
            // Copies just the first channels bytes of v: one channel keeps only the x ramp, three
            // drop the alpha.
            std::memcpy(&px[(static_cast<size_t>(y) * w + x) * channels], v, channels);
        }
    return px;
}

Bytes Png(int w, int h, int channels) {
    Bytes out;
    const Bytes px = Pixels(w, h, channels);
    // The stride of w * channels matches the gapless rows that Pixels lays out.
    stbi_write_png_to_func(Append, &out, w, h, channels, px.data(), w * channels);
    return out;
}

Bytes Jpeg(int w, int h, int channels) {
    Bytes out;
    const Bytes px = Pixels(w, h, channels);
    stbi_write_jpg_to_func(Append, &out, w, h, channels, px.data(), 95);
    return out;
}

// Where the JPEG segment with this marker starts (its 0xff byte).
size_t Segment(const Bytes& jpeg, uint8_t marker) {
    // Starts after the two-byte start marker and compares byte pairs without following segment
    // lengths, so the first matching pair wins. On a miss the failure is recorded but the test
    // goes on with offset 0.
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == marker)
            return i;
    ADD_FAILURE() << "no marker " << int(marker);
    return 0;
}

// Overwrites bytes in place, so at + bytes must lie within b. With v = 12808 (0x3208) and two
// bytes, the shifts are 8 and then 0, which writes 0x32 and 0x08.
void PutBigEndian(Bytes& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

// Appends one complete chunk: length, type, data, checksum. The length counts the data alone,
// while the checksum covers type and data but not the length, so an empty IEND has length 0 and a
// checksum over four bytes.
void PngChunk(Bytes& out, const char* type, const Bytes& data) {
    const size_t at = out.size();
    out.resize(at + 8);
    PutBigEndian(out, at, static_cast<uint32_t>(data.size()), 4);
    std::memcpy(&out[at + 4], type, 4);
    out.insert(out.end(), data.begin(), data.end());
    // Taken after the data is inserted, and from a fresh address, because the insert may have
    // moved the buffer.
    const uLong crc = crc32(0, &out[at + 4], static_cast<uInt>(4 + data.size()));
    out.resize(out.size() + 4);
    PutBigEndian(out, out.size() - 4, static_cast<uint32_t>(crc), 4);
}

// A grey side × side PNG of zeros whose image data is deflated in one stream: at 16,384
// a side, a quarter of a megabyte that decodes to 1 GiB of RGBA.
Bytes GreyPngOfZeros(uint32_t side) {
    // Width and height fill the first eight bytes. The zeros left after the bit depth select grey,
    // the standard compression and filter methods, and no interlacing.
    Bytes ihdr(13, 0);
    PutBigEndian(ihdr, 0, side, 4);
    PutBigEndian(ihdr, 4, side, 4);
    ihdr[8] = 8; // bit depth; colour type 0 (grey)
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    const Bytes row(side + 1, 0); // filter byte + pixels
    Bytes idat(1 << 16);
    size_t used = 0;
    // Runs side + 1 times: one pass for each picture row, then a pass without input that only
    // finishes the stream.
    for (uint32_t y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            // Keeps at least 4096 bytes free for output. Growing can move the buffer, which is why
            // next_out is set again from used on every pass.
            if (idat.size() - used < 4096)
                idat.resize(idat.size() * 2);
            z.next_out = &idat[used];
            z.avail_out = static_cast<uInt>(idat.size() - used);
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            // The loop goes on while zlib still has input or, when finishing, while it filled the
            // whole output space and may hold more.
            used = idat.size() - z.avail_out;
        } while (z.avail_in > 0 || (last && z.avail_out == 0));
    }
    deflateEnd(&z);
    idat.resize(used);
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PngChunk(out, "IHDR", ihdr);
    PngChunk(out, "IDAT", idat);
    PngChunk(out, "IEND", {});
    return out;
}

// On Linux ru_maxrss is in KiB and is a high-water mark of the whole process. It does not fall
// when memory is freed, so the difference of two readings shows how far the peak rose between
// them.
long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ImageDecodeTest, SoundPicturesDecodeToRgbaTopRowFirst) {
    struct Case {
        const char* what;
        Bytes bytes;
        int tolerance; // JPEG is lossy
        bool alpha, grey;
    };
    const Case cases[] = {
        {"PNG RGBA", Png(16, 8, 4), 0, true, false},    {"PNG RGB", Png(16, 8, 3), 0, false, false},
        {"PNG grey", Png(16, 8, 1), 0, false, true},    {"JPEG colour", Jpeg(16, 8, 3), 24, false, false},
        {"JPEG grey", Jpeg(16, 8, 1), 24, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::image::Decoded img = engine::image::Decode(c.bytes);
        ASSERT_EQ(img.error, "");
        ASSERT_EQ(img.width, 16);
        ASSERT_EQ(img.height, 8);
        ASSERT_EQ(img.rgba.size(), 16u * 8 * 4);
        // Samples rows 0 and 7 and columns 0, 5, 10 and 15. Comparing the first and the last row
        // is what would expose a picture decoded upside down.
        for (int y = 0; y < 8; y += 7)
            for (int x = 0; x < 16; x += 5) {
                const uint8_t* p = &img.rgba[(y * 16 + x) * 4];
                // Grey sources must spread their one value over red, green and blue, and sources
                // without alpha must come out opaque. Pixel (5, 7) is 80, 112, 128 in colour and
                // 80, 80, 80 in grey, with alpha 250 only for the RGBA picture.
                const int want[4] = {x * 16, c.grey ? x * 16 : y * 16, c.grey ? x * 16 : 128,
                                     c.alpha ? 255 - x : 255};
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(p[k], want[k], c.tolerance) << "pixel " << x << "," << y << " channel " << k;
            }
        int w = 0, h = 0;
        EXPECT_TRUE(engine::image::ReadSize(c.bytes, w, h));
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 8);
    }
}

TEST(ImageDecodeTest, HostilePicturesAreRefusedWithWhatIsWrong) {
    const Bytes jpeg = Jpeg(16, 8, 3);
    // Markers of the baseline frame header and the start of scan. The fixed offsets below count
    // from their 0xff byte.
    const size_t sof = Segment(jpeg, 0xc0), sos = Segment(jpeg, 0xda);

    Bytes undefinedQuant = jpeg;
    undefinedQuant[sof + 12] = 3; // the first component's quantisation table
    Bytes undefinedHuffman = jpeg;
    // The high half selects DC table 2 and the low half AC table 3. Neither exists, and the
    // expected message names the DC one, 0x02.
    undefinedHuffman[sos + 6] = 0x23; // the first component's DC and AC tables
    Bytes hugeJpeg = jpeg;
    // In the frame header the height at offset 5 comes before the width at offset 7, whereas the
    // error text prints the width first.
    PutBigEndian(hugeJpeg, sof + 5, 12808, 2);
    PutBigEndian(hugeJpeg, sof + 7, 54536, 2);
    Bytes zeroJpeg = jpeg;
    PutBigEndian(zeroJpeg, sof + 7, 0, 2);
    // Cuts halfway between the scan header and the end, so all headers stay whole and only the
    // coded pixels run out.
    const Bytes truncatedJpeg(jpeg.begin(), jpeg.begin() + static_cast<long>(sos + (jpeg.size() - sos) / 2));

    const Bytes png = Png(16, 8, 4);
    Bytes badCrc = png;
    // IEND without data takes 12 bytes at the end of the file, so the byte 13 from the end closes
    // the IDAT checksum.
    badCrc[png.size() - 13] ^= 0x55;                 // the last byte of the image data's checksum
    // 33 is the 8-byte signature plus the 25 bytes of the IHDR chunk (4 + 4 + 13 + 4). PngChunk
    // gives the bad data a correct checksum, so the decoder gets as far as inflating it.
    Bytes badDeflate(png.begin(), png.begin() + 33); // signature and header
    PngChunk(badDeflate, "IDAT", {1, 2, 3, 4});
    PngChunk(badDeflate, "IEND", {});
    Bytes hugePng = png;
    // Width and height sit at bytes 16 and 20, after the signature, the length and the type. Their
    // product, 10,000,000,000, does not fit in 32 bits.
    PutBigEndian(hugePng, 16, 100000, 4);
    PutBigEndian(hugePng, 20, 100000, 4);
    // The header checksum is computed again over type and data (4 + 13 bytes from byte 12).
    // Otherwise the picture would be refused for its checksum and the pixel budget would not be
    // tested.
    PutBigEndian(hugePng, 29, static_cast<uint32_t>(crc32(0, &hugePng[12], 17)), 4);
    // The last 16 bytes are the 12 of IEND and the 4 of the IDAT checksum. The structure check
    // catches this first, so the expected text lacks the decoder's "PNG: " prefix.
    const Bytes truncatedPng(png.begin(), png.end() - 16); // into the image data

    const struct {
        const char* what;
        Bytes bytes;
        std::string error;
    } cases[] = {
        {"undefined quantisation table", undefinedQuant, "JPEG: Quantization table 0x03 was not defined"},
        {"undefined Huffman table", undefinedHuffman, "JPEG: Huffman table 0x02 was not defined"},
        {"huge declared JPEG", hugeJpeg,
         "JPEG: 54536 × 12808 pixels is more than the budget of 67108864 pixels"},
        {"JPEG of no width", zeroJpeg, "JPEG: Empty JPEG image (DNL not supported)"},
        {"truncated JPEG", truncatedJpeg, "JPEG: Premature end of JPEG file"},
        {"bad CRC", badCrc, "PNG: invalid chunk checksum"},
        {"bad deflate stream", badDeflate, "PNG: IDAT stream error"},
        {"huge declared PNG", hugePng,
         "PNG: 100000 × 100000 pixels is more than the budget of 67108864 pixels"},
        {"truncated PNG", truncatedPng, "PNG chunk IDAT at byte 33 runs past the end of the image"},
        {"neither", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "not a PNG or JPEG image"},
        {"nothing", {}, "empty image data"},
    };
    for (const auto& c : cases) {
        const engine::image::Decoded img = engine::image::Decode(c.bytes);
        EXPECT_EQ(img.error, c.error) << c.what;
        EXPECT_TRUE(img.rgba.empty()) << c.what;
    }
}

TEST(ImageDecodeTest, ThePixelBudgetIsHandedDown) {
    const Bytes png = Png(16, 8, 4), jpeg = Jpeg(16, 8, 3);
    // 16 × 8 is 128 pixels: a budget of exactly that is enough, and one less is refused. The limit
    // is inclusive and counts pixels, not bytes.
    EXPECT_EQ(engine::image::Decode(png, 128).error, "");
    EXPECT_EQ(engine::image::Decode(png, 127).error,
              "PNG: 16 × 8 pixels is more than the budget of 127 pixels");
    EXPECT_EQ(engine::image::Decode(jpeg, 128).error, "");
    EXPECT_EQ(engine::image::Decode(jpeg, 100).error,
              "JPEG: 16 × 8 pixels is more than the budget of 100 pixels");
}

TEST(ImageDecodeTest, APngBombIsRefusedBeforeItsPixelsAreAllocated) {
    // 16384 × 16384 is 268,435,456 pixels, four times the default budget of 67,108,864.
    const Bytes bomb = GreyPngOfZeros(16384);
    EXPECT_LT(bomb.size(), 300u * 1024);
    int w = 0, h = 0;
    ASSERT_TRUE(engine::image::ReadSize(bomb, w, h));
    EXPECT_EQ(w, 16384);
    EXPECT_EQ(h, 16384);

    // Read after the bomb is built, so the memory spent on deflating it already belongs to the
    // starting peak.
    const long before = PeakKiB();
    const engine::image::Decoded img = engine::image::Decode(bomb);
    EXPECT_EQ(img.error, "PNG: 16384 × 16384 pixels is more than the budget of 67108864 pixels");
    // The allowance of 16 MiB is far below the 256 MiB that even one byte per pixel would take.
    EXPECT_LT(PeakKiB() - before, 16 * 1024) << "KiB of peak memory grown by the refusal";
}

} // namespace
