// The effects contact sheet against its reference pictures: every showcase's "off" and
// "on" cell, rendered as kestrel-gallery renders them, within the showcase's tolerance of
// tests/render/showcase/reference/. A cell that moved is named with its largest channel
// difference and the fraction of pixels over the tolerance, and written with its reference
// under <build>/tests/render/showcase/moved/ to look at. scripts/update-reference-pictures.sh
// writes the references again when a look changes on purpose.
#include "engine/content/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "render/effects/EffectFamilies.h"
#include "render/showcase/ReferencePictures.h"
#include "render/showcase/Showcases.h"
#include "tests/support/HeadlessEngine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// The environment variable wins over the compile-time macro of the same name, so a built test can
// be pointed at another source tree without rebuilding.
std::string SourceDir() {
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    return source ? source : KESTREL_SOURCE_DIR;
}

// A file that cannot be opened gives an empty string rather than an error; SetUp turns that into a
// failure.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReferencePicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { device = kestrel::test::HeadlessDevice(64, 64); }
    static void TearDownTestSuite() { device.reset(); }

    void SetUp() override {
        // A manual clock keeps wall-clock time out of the engine; a picture that varied with the
        // machine's speed could not be held against a stored one.
        engine = std::make_unique<engine::Engine>(
            engine::EngineConfig{.clock = std::make_shared<engine::ManualClock>()});
        // The root has to be set first, because the settings path below is built from
        // Resources::Root().
        engine::Resources::SetRoot(SourceDir() + "/content/Resources");
        RegisterEffectFamilies();
        RegisterEffectShowcases();
        settings = ReadFile(engine::Resources::Root() + "/RendererSettings.json");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no cell is rendered
        // from empty settings.
        ASSERT_FALSE(settings.empty());
    }
    // The engine goes while the device still exists; the suite drops the device only after its
    // last test.
    void TearDown() override { engine.reset(); }

    static std::unique_ptr<engine::GfxDevice> device;
    std::unique_ptr<engine::Engine> engine;
    std::string settings;
    const std::string referenceDir = SourceDir() + "/tests/render/showcase/reference";
};

std::unique_ptr<engine::GfxDevice> ReferencePicturesTest::device;

TEST_F(ReferencePicturesTest, EveryCellMatchesItsReference) {
    const char* binary = std::getenv("KESTREL_BINARY_DIR");
    const std::string movedDir = std::string(binary ? binary : ".") + "/tests/render/showcase/moved";
    // Clears what an earlier run left, so the directory holds only cells that moved this time. It
    // is created again at the first such cell.
    std::filesystem::remove_all(movedDir);
    int checked = 0;
    for (const EffectShowcase& s : EffectShowcases::All()) {
        const ShowcaseCells cells =
            RenderShowcaseCells(s, settings, ReferencePictures::kCellWidth, ReferencePictures::kCellHeight);
        // Ends the whole test, since both cells are dereferenced below. The later failures are
        // non-fatal, so one run reports every moved cell.
        ASSERT_TRUE(cells.off && cells.on) << s.name << ": nothing to show";
        for (bool on : {false, true}) {
            const std::string file = ReferencePictures::FileName(s.name, on);
            const std::string path = referenceDir + "/" + file;
            // The references are compared at the reduced size, so the fresh cell is reduced before
            // anything else is done with it.
            auto now = ReferencePictures::Reduce(on ? *cells.on : *cells.off);
            if (!std::filesystem::exists(path)) {
                ADD_FAILURE() << file
                              << ": no reference picture; scripts/update-reference-pictures.sh writes it";
                // Skips the increment of checked, so the count after the loop fails as well.
                continue;
            }
            auto reference = engine::Texture2D::LoadFromFile(path);
            const auto d = ReferencePictures::Compare(*reference, *now, s.tolerance.channel);
            ++checked;
            // A cell exactly at the allowed fraction passes. A size mismatch counts as fraction 1
            // and so fails under any tolerance below 1.
            if (d.fractionOver <= s.tolerance.fraction)
                continue;
            std::filesystem::create_directories(movedDir);
            now->EncodeToPngFile(movedDir + "/" + file);
            reference->EncodeToPngFile(movedDir + "/reference-" + file);
            ADD_FAILURE() << fmt::format(
                "{} moved: {}largest channel difference {}, {:.2f} % of pixels over {} (allowed {:.2f} %); "
                "now in {}",
                file, d.sizeDiffers ? "size differs, " : "", d.maxChannel, 100.0 * d.fractionOver,
                s.tolerance.channel, 100.0 * s.tolerance.fraction, movedDir);
        }
    }
    // Each showcase owes two comparisons, one per state.
    EXPECT_EQ(checked, 2 * static_cast<int>(EffectShowcases::All().size()));
}

// A picture whose showcase is gone would guard nothing.
TEST_F(ReferencePicturesTest, EveryReferenceBelongsToAShowcase) {
    std::set<std::string> expected;
    for (const EffectShowcase& s : EffectShowcases::All())
        for (bool on : {false, true})
            expected.insert(ReferencePictures::FileName(s.name, on));
    for (const auto& entry : std::filesystem::directory_iterator(referenceDir))
        EXPECT_TRUE(expected.count(entry.path().filename().string()))
            << entry.path().filename().string() << " has no showcase";
}

// The comparison itself: a few pixels off within the fraction pass, a shifted edge fails,
// and a different size is all over.
TEST(ReferenceCompareTest, CountsPixelsOverTheChannelTolerance) {
    auto make = [](int w, int h, auto colour) {
        auto t = std::make_shared<engine::Texture2D>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t->SetPixel(x, y, colour(x, y));
        return t;
    };
    const auto edge = [](int at) {
        return [at](int x, int) { return x < at ? engine::Color(0, 0, 0, 1) : engine::Color(1, 1, 1, 1); };
    };
    const auto reference = make(100, 10, edge(50));
    const auto shifted = make(100, 10, edge(52));
    // About one pixel in seven is off by 6/255, which is exactly the tolerance passed to Compare
    // below. It must not count as over, so the largest difference is 6 and the fraction 0. In the
    // white half only red changes, so channels have to be judged singly.
    const auto noisy = make(100, 10, [](int x, int y) {
        const float n = (x + 3 * y) % 7 == 0 ? 6.0f / 255 : 0.0f;
        return x < 50 ? engine::Color(n, n, n, 1) : engine::Color(1 - n, 1, 1, 1);
    });
    // The shifted edge turns columns 50 and 51 from white to black: 2 of 100 columns, hence a
    // fraction of 0.02 at the full difference of 255.
    struct Case {
        const engine::Texture2D* cell;
        int maxChannel;
        float fraction;
    } cases[] = {{reference.get(), 0, 0.0f}, {noisy.get(), 6, 0.0f}, {shifted.get(), 255, 0.02f}};
    for (const Case& c : cases) {
        const auto d = ReferencePictures::Compare(*reference, *c.cell, 6);
        EXPECT_EQ(d.maxChannel, c.maxChannel);
        EXPECT_NEAR(d.fractionOver, c.fraction, 1e-6f);
    }
    const auto sized = ReferencePictures::Compare(*reference, *make(50, 10, edge(25)), 5);
    EXPECT_TRUE(sized.sizeDiffers);
    EXPECT_EQ(sized.fractionOver, 1.0f);

    // Reducing halves both sides, so the edge at column 52 lands at 26. Column 25 stands for
    // source columns 50 and 51, both black, and column 26 for 52 and 53, both white; an even edge
    // leaves no mixed column.
    const auto half = ReferencePictures::Reduce(*shifted);
    EXPECT_EQ(half->Width(), 50);
    EXPECT_EQ(half->Height(), 5);
    EXPECT_EQ(half->GetPixel(25, 2).r, 0.0f);
    EXPECT_EQ(half->GetPixel(26, 2).r, 1.0f);
}

} // namespace
