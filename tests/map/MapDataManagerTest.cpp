/*
 * Checks the map state shared by the whole process: its starting values, its name tables, the
 * colours it gives to codes, and the opening and saving of map files. The colour tests call static
 * functions and need no preparation. The file tests all work on the single instance, so their
 * fixture first gives it a known map and a map directory inside a temporary directory; results are
 * then read from the state, the disk and the captured log. The first test relies on no earlier
 * test having created the instance.
 */
#include "map/MapDataManager.h"

#include "map/MapFile.h"

#include "TempDir.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using engine::Color;
using engine::LogCapture;
using engine::LogLevel;
using Map::GridData;
using Map::MapData;
using Map::MapDataManager;
using maptest::ReadBytes;
using maptest::TempDir;
using maptest::WriteBytes;
using ::testing::ElementsAre;

namespace {

// Hue of a fully saturated colour, in turns from 0 up to 1.
float HueOf(Color c) {
    // Equal channels would make d zero and the division below meaningless, so a grey or white must
    // not be passed in.
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b}), d = hi - lo;
    // The largest channel picks the sector and the other two the offset within it, counted in
    // sixths of a turn. Blue {0,0,1} gives 4, so 4/6 of a turn. Magenta {1,0,1} ties and is
    // treated as red, giving -1; the resulting -1/6 is lifted to 5/6 at the end.
    float h = hi == c.r ? (c.g - c.b) / d : hi == c.g ? 2 + (c.b - c.r) / d : 4 + (c.r - c.g) / d;
    h /= 6;
    return h < 0 ? h + 1 : h;
}

// The colour channels may be off by rounding in the hue arithmetic, but alpha has to match
// exactly.
void ExpectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_EQ(actual.a, expected.a);
}

// Runs first: the state is made on first use and lives for the process.
TEST(MapDataManagerTest, StartsWithoutAMapInTheMapDirectory) {
    engine::Paths::Configure({"/data/kestrel", "", ""});
    MapDataManager& state = MapDataManager::Instance();
    // Clearing the paths here proves that the directory is taken when the instance is made:
    // MapDictionary still holds the earlier root further down.
    engine::Paths::Configure({});
    EXPECT_EQ(&state, &MapDataManager::Instance());
    EXPECT_EQ(state.MainLevel, -1);
    EXPECT_EQ(state.SecondLevel, -1);
    EXPECT_EQ(state.GridWidth(), 0);
    EXPECT_EQ(state.GridHeight(), 0);
    EXPECT_EQ(state.RowCount(), 0);
    EXPECT_EQ(state.ColCount(), 0);
    EXPECT_EQ(state.MapDictionary, "/data/kestrel/Map/");
    EXPECT_EQ(state.GridDataDictionary, nullptr);
    EXPECT_EQ(state.RegionDataDictionary, nullptr);
    EXPECT_EQ(state.BgFilePath, "");
}

TEST(MapDataManagerTest, NameTables) {
    EXPECT_THAT(MapDataManager::LandDescribe,
                ElementsAre("平原", "森林", "山", "河流", "屏障", "禁飞区", "海底路面"));
    EXPECT_THAT(MapDataManager::RandomTouchDescribe,
                ElementsAre("怪物", "资源", "NPC", "隐藏物体", "门派弟子", "区域剧情", "空气墙"));
    EXPECT_THAT(MapDataManager::RandomTouchDescribe1, ElementsAre("怪", "资", "N", "隐", "门", "剧", "墙"));
    EXPECT_THAT(MapDataManager::FixedTouchDescribe,
                ElementsAre("无", "怪物", "资源", "NPC", "门派传送点", "传送点", "隐藏物体", "剧情触发",
                            "交互物品", "副本传送门", "副本宝箱", "随机宗门入口"));
    // The land code is the index into the table above, so 2 and 3 are the mountain and river
    // entries; the barrier, code 4, does not block walking here.
    for (int land = 0; land < 7; ++land)
        EXPECT_EQ(MapDataManager::LandBlocksWalking(land), land == 2 || land == 3) << land;
}

TEST(MapDataManagerTest, CodeOneIsPureRedAndCodeZeroInvisibleWhite) {
    // The functions share one signature, which lets a single list of pointers run the same checks
    // on each. Zero and negative codes must have alpha 0, so that an unset cell shows nothing.
    for (auto colorOf : {&MapDataManager::GetColorByLand, &MapDataManager::GetColorByRegion,
                         &MapDataManager::GetColorByFixedPoint}) {
        EXPECT_EQ(colorOf(1), Color(1, 0, 0, 1));
        EXPECT_EQ(colorOf(0), Color(1, 1, 1, 0));
        EXPECT_EQ(colorOf(-3), Color(1, 1, 1, 0));
    }
}

// Code n has the hue (n - 1)/6: code 2 is at 1/6, yellow, and code 6 at 5/6, magenta. Code 0 has
// no hue, hence the loop from 1 and the index land - 1.
TEST(MapDataManagerTest, TerrainHuesStepBySixthsOfATurn) {
    const Color expected[] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1},
                              {0, 1, 1, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}};
    for (int land = 1; land <= 6; ++land)
        ExpectColor(MapDataManager::GetColorByLand(land), expected[land - 1]);
}

TEST(MapDataManagerTest, FixedPointHuesStepByEleventhsOfATurn) {
    for (int kind = 1; kind <= 11; ++kind) {
        const Color c = MapDataManager::GetColorByFixedPoint(kind);
        EXPECT_NEAR(HueOf(c), (kind - 1) / 11.0f, 1e-6f) << kind;
        // A largest channel of exactly 1 and a smallest of exactly 0 mean full brightness and
        // saturation, the kind of colour HueOf needs.
        EXPECT_EQ(std::max({c.r, c.g, c.b}), 1.0f);
        EXPECT_EQ(std::min({c.r, c.g, c.b}), 0.0f);
        EXPECT_EQ(c.a, 1.0f);
    }
}

TEST(MapDataManagerTest, FourteenRegionsHaveFourteenHuesAndFifteenWrapsToRed) {
    std::vector<float> hues;
    for (int region = 1; region <= 14; ++region) {
        const Color c = MapDataManager::GetColorByRegion(region);
        hues.push_back(HueOf(c));
        EXPECT_NEAR(hues.back(), (region - 1) / 14.0f, 1e-6f) << region;
        EXPECT_EQ(c.a, 1.0f);
    }
    // Sorting puts the closest hues side by side, so comparing neighbours is enough. The expected
    // step is 1/14, about 0.0714, just above the 0.07 limit; finding no closer pair means that no
    // two regions share a colour.
    std::sort(hues.begin(), hues.end());
    EXPECT_EQ(std::adjacent_find(hues.begin(), hues.end(), [](float a, float b) { return b - a < 0.07f; }),
              hues.end());
    // Region 15 lies (15 - 1)/14 = 1 full turn on, which is red again, the colour of region 1.
    ExpectColor(MapDataManager::GetColorByRegion(15), {1, 0, 0, 1});
}

// Puts the shared instance into a known state before each test, because whatever one test leaves
// in it would otherwise reach the next. The temporary directory belongs to the fixture object and
// goes away with it.
class MapDataManagerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.MainLevel = 3;
        state.SecondLevel = 4;
        state.SetGridWidth(40);
        state.SetGridHeight(20);
        state.BgFilePath = "/old/3.png";
        // New tables for each test; emptying the old ones in place would also change them for
        // anyone still holding a pointer.
        state.GridDataDictionary = std::make_shared<Map::GridDataTable>();
        state.RegionDataDictionary = std::make_shared<Map::RegionDataTable>();
        // Saving goes to this directory, so it must point into the temporary one. It does not
        // exist yet, and the trailing slash matters because file names are simply appended.
        state.MapDictionary = dir / "Map/";
        log = LogCapture::Install();
    }
    void TearDown() override { log->Uninstall(); }

    // Compares the table pointers, not their contents: a failed open must not even swap in an
    // equal table. A test has to fill oldCells and oldRegions first, since they start out null.
    void ExpectOldMapKept() {
        EXPECT_EQ(state.MainLevel, 3);
        EXPECT_EQ(state.SecondLevel, 4);
        EXPECT_EQ(state.GridWidth(), 40);
        EXPECT_EQ(state.BgFilePath, "/old/3.png");
        EXPECT_EQ(state.GridDataDictionary, oldCells);
        EXPECT_EQ(state.RegionDataDictionary, oldRegions);
    }

    MapDataManager& state = MapDataManager::Instance();
    TempDir dir;
    std::shared_ptr<LogCapture> log;
    std::shared_ptr<Map::GridDataTable> oldCells;
    std::shared_ptr<Map::RegionDataTable> oldRegions;
};

// The id comes from the file name and the picture path from the map path. No picture is written
// here, so opening must work without one, and SecondLevel keeps its 4 because the file does not
// carry it.
TEST_F(MapDataManagerFileTest, OpenTakesOverTheMapFileAndItsPicturePath) {
    const std::string path = dir / "12.json";
    WriteBytes(
        path,
        R"({"GridWidth":60,"GridHeight":30,"GridDataList":["t3____1_1"],"RegionDataDictionary":{"7":{}}})");
    ASSERT_TRUE(state.OpenMapFile(path));
    EXPECT_EQ(state.MainLevel, 12);
    EXPECT_EQ(state.SecondLevel, 4);
    EXPECT_EQ(state.GridWidth(), 60);
    EXPECT_EQ(state.GridHeight(), 30);
    EXPECT_EQ(state.BgFilePath, dir / "12.png");
    EXPECT_EQ(state.GridDataDictionary->Find("1_1")->Treasure, 3);
    EXPECT_TRUE(state.RegionDataDictionary->Contains("7"));
    EXPECT_THAT(log->Texts(LogLevel::Info), ElementsAre("关卡名:12"));
}

TEST_F(MapDataManagerFileTest, BadMapFilesAreLoggedAndTheCurrentMapStays) {
    oldCells = state.GridDataDictionary;
    oldRegions = state.RegionDataDictionary;
    // The first cell of this file is good and only the second clashes with it, so the failure
    // comes after reading has begun. The text of forest.json is a valid empty map; only its name
    // is at fault.
    WriteBytes(dir / "1.json", R"({"GridDataList":["____0_0","a1____0_0"]})");
    WriteBytes(dir / "2.json", R"({"GridDataList":["____0"]})");
    WriteBytes(dir / "3.json", R"(["not a map"])");
    WriteBytes(dir / "forest.json", R"({})");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir / "1.json",
         "map file " + (dir / "1.json") + " not opened: cell string \"a1____0_0\": a second cell at 0_0"},
        {dir / "2.json",
         "map file " + (dir / "2.json") +
             " not opened: cell string \"____0\": 5 pieces separated by \"_\", at least 6 expected"},
        {dir / "3.json",
         "map file " + (dir / "3.json") + " not opened: map text: the document is not a JSON object"},
        {dir / "forest.json",
         "map file " + (dir / "forest.json") + " not opened: its name does not start with a map id"},
    };
    for (const auto& c : cases) {
        // Without clearing, the errors of earlier cases would still be in the log and the match on
        // a single entry would fail.
        log->Clear();
        EXPECT_FALSE(state.OpenMapFile(c.path));
        EXPECT_THAT(log->Texts(LogLevel::Error), ElementsAre(c.error));
        ExpectOldMapKept();
    }
    log->Clear();
    // This file was never written. The reason comes from the system, so only part of the message
    // is compared.
    EXPECT_FALSE(state.OpenMapFile(dir / "9.json"));
    ASSERT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    EXPECT_THAT(log->Texts(LogLevel::Error)[0], ::testing::HasSubstr("No such file or directory"));
    ExpectOldMapKept();
}

TEST_F(MapDataManagerFileTest, SaveWritesTheMapUnderItsIdAndOpensAgain) {
    // The picture must really exist, since saving copies it. Its bytes arrive unchanged under the
    // .png name, although the source is a .jpg.
    WriteBytes(dir / "bg.jpg", "picture");
    state.BgFilePath = dir / "bg.jpg";
    (*state.GridDataDictionary)["3_-2"] = GridData("____3_-2");
    (*state.RegionDataDictionary)["1"].RefreshCount["0"] = 2;
    state.SaveMapFile(21, 5);
    EXPECT_EQ(state.MainLevel, 21);
    EXPECT_EQ(state.SecondLevel, 5);
    EXPECT_EQ(ReadBytes(dir / "Map/21.json"),
              R"({"GridWidth":40,"GridHeight":20,"GridDataList":["____3_-2"],)"
              R"("RegionDataDictionary":{"1":{"RefreshCount":{"0":2},"RefreshProbability":{}}}})");
    EXPECT_EQ(ReadBytes(dir / "Map/21.png"), "picture");

    // Holding the saved table keeps it alive, so the table made by opening cannot land at the same
    // address and the pointer comparison below means something.
    const auto savedCells = state.GridDataDictionary;
    ASSERT_TRUE(state.OpenMapFile(dir / "Map/21.json"));
    EXPECT_NE(state.GridDataDictionary, savedCells);
    EXPECT_EQ(*state.GridDataDictionary, *savedCells);
    EXPECT_EQ(state.BgFilePath, dir / "Map/21.png");
    EXPECT_EQ(state.SecondLevel, 5);
}

} // namespace
