// Texture2D without a device: decoding, the CPU copy, bad files.
#include "engine/gfx/Texture2D.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

// A JPG writer of the test's own, to make real JPG files.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

using kestrel::test::TempDir;

TEST(Texture2DTest, PngRoundTripKeepsPixelsTopRowFirst) {
    TempDir dir("kestrel-tex");
    Texture2D tex(3, 2);
    tex.SetPixel(0, 0, {1, 0, 0, 1});
    tex.SetPixel(2, 1, {0, 0, 1, 0.5f});
    const std::string file = (dir / "t.png").string();
    ASSERT_TRUE(tex.EncodeToPngFile(file));

    auto loaded = Texture2D::LoadFromFile(file);
    EXPECT_EQ(loaded->Width(), 3);
    EXPECT_EQ(loaded->Height(), 2);
    EXPECT_EQ(loaded->GetPixel(0, 0), Color(1, 0, 0, 1));
    const Color c = loaded->GetPixel(2, 1);
    EXPECT_FLOAT_EQ(c.b, 1);
    EXPECT_NEAR(c.a, 0.5f, 0.01f);
    EXPECT_EQ(loaded->GetPixel(1, 0), Color(0, 0, 0, 0));
    EXPECT_EQ(loaded->GLHandle(), 0u) << "no device: nothing is uploaded";
}

TEST(Texture2DTest, JpgDecodesToARgbaCopyWithOpaqueAlpha) {
    TempDir dir("kestrel-tex");
    // 16 x 8: red on the left half, blue on the right.
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rgb[(y * 16 + x) * 3];
            p[0] = x < 8 ? 230 : 20;
            p[1] = 20;
            p[2] = x < 8 ? 20 : 230;
        }
    const std::string file = (dir / "photo.jpg").string();
    ASSERT_TRUE(stbi_write_jpg(file.c_str(), 16, 8, 3, rgb.data(), 95));

    auto tex = Texture2D::LoadFromFile(file);
    ASSERT_EQ(tex->Width(), 16);
    ASSERT_EQ(tex->Height(), 8);
    ASSERT_EQ(tex->RawPixels().size(), 16u * 8 * 4);
    const Color left = tex->GetPixel(2, 4), right = tex->GetPixel(13, 4);
    EXPECT_NEAR(left.r, 0.9f, 0.08f);
    EXPECT_NEAR(left.b, 0.08f, 0.08f);
    EXPECT_NEAR(right.b, 0.9f, 0.08f);
    EXPECT_NEAR(right.r, 0.08f, 0.08f);
    EXPECT_EQ(left.a, 1.0f);
}

TEST(Texture2DTest, BadFilesNameTheFile) {
    TempDir dir("kestrel-tex");
    const std::string missing = (dir / "missing.png").string();
    const std::string corrupt = (dir / "corrupt.jpg").string();
    std::ofstream(corrupt) << "not an image at all";
    struct Case {
        std::string path, expected;
    } cases[] = {
        {missing, "texture " + missing + ": file not found"},
        {corrupt, "texture " + corrupt + ": cannot decode image"},
    };
    for (const auto& c : cases) {
        try {
            Texture2D::LoadFromFile(c.path);
            ADD_FAILURE() << c.path;
        } catch (const TextureError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

TEST(Texture2DTest, LoadOrPlaceholderLogsAndGivesTheChecker) {
    // There is no fixture here, so the test installs the capture itself and has to uninstall it at
    // the end.
    auto capture = LogCapture::Install();
    auto tex = Texture2D::LoadOrPlaceholder("/nonexistent/hero.png");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 8);
    EXPECT_EQ(tex->GetPixel(0, 0), Color(1, 0, 1, 1));
    EXPECT_EQ(capture->Texts(LogLevel::Error),
              std::vector<std::string>{"texture /nonexistent/hero.png: file not found"});
    capture->Uninstall();
}

TEST(Texture2DTest, LoadImageKeepsContentsOnBadBytes) {
    Texture2D tex(2, 2);
    tex.SetPixel(1, 1, Color::Green());
    const uint8_t junk[] = {1, 2, 3, 4};
    // Bad bytes are reported by the return value, not by an exception, and the old size and pixels
    // must survive.
    EXPECT_FALSE(tex.LoadImage(junk));
    EXPECT_EQ(tex.Width(), 2);
    EXPECT_EQ(tex.GetPixel(1, 1), Color::Green());
}

} // namespace
