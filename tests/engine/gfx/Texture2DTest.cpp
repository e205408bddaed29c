// Texture2D without a device: decoding, the CPU copy, bad files.
#include "engine/gfx/Texture2D.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / fs::path("kestrel-tex-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

TEST(Texture2DTest, PngRoundTripKeepsPixelsTopRowFirst) {
    TempDir dir;
    Texture2D tex(3, 2);
    tex.SetPixel(0, 0, {1, 0, 0, 1});
    tex.SetPixel(2, 1, {0, 0, 1, 0.5f});
    const std::string file = (dir.path / "t.png").string();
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

TEST(Texture2DTest, BadFilesNameTheFile) {
    TempDir dir;
    const std::string missing = (dir.path / "missing.png").string();
    const std::string corrupt = (dir.path / "corrupt.jpg").string();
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
    EXPECT_FALSE(tex.LoadImage(junk));
    EXPECT_EQ(tex.Width(), 2);
    EXPECT_EQ(tex.GetPixel(1, 1), Color::Green());
}

} // namespace
