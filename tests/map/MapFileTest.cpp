/*
 * Checks where map files live and how they are named, and how maps and their pictures are written
 * and read on disk. MapTextFile handles whole text files, while MapFile adds the map format, the
 * paths derived from an id and the copying of the picture. Real files in a temporary directory are
 * used throughout, and counting directory entries shows whether a failed write left something
 * behind.
 */
#include "map/MapFile.h"

#include "map/MapFormatError.h"
#include "map/MapTextFile.h"

#include "TempDir.h"

#include "engine/core/Paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Map::GridData;
using Map::MapData;
using Map::MapFile;
using Map::MapTextFile;
using maptest::FileCount;
using maptest::ReadBytes;
using maptest::TempDir;
using maptest::WriteBytes;

namespace {

// Each call builds a separate map with its own table, so a test may spoil one copy and still
// compare with a new one.
MapData OneCellMap() {
    MapData map;
    map.GridWidth = 60;
    map.GridHeight = 30;
    (*map.GridDataDictionary)["3_-2"] = GridData("7_1___3_-2_门");
    return map;
}

constexpr const char* kOneCellJson =
    R"({"GridWidth":60,"GridHeight":30,"GridDataList":["7_1___3_-2_\u95e8"],"RegionDataDictionary":{}})";

TEST(MapFileTest, MapDirectoryAndFileNames) {
    engine::Paths::Configure({"/data/kestrel", "", ""});
    EXPECT_EQ(MapFile::Directory(), "/data/kestrel/Map/");
    engine::Paths::Configure({});
    // The directory and the name are joined without adding a separator, so the directory has to
    // end in one.
    EXPECT_EQ(MapFile::JsonPath("/data/kestrel/Map/", 12), "/data/kestrel/Map/12.json");
    EXPECT_EQ(MapFile::PngPath("/data/kestrel/Map/", 0), "/data/kestrel/Map/0.png");
}

TEST(MapFileTest, PictureAndIdComeFromTheMapFilePath) {
    EXPECT_EQ(MapFile::PicturePathOf("C:\\maps\\12.json"), "C:\\maps\\12.png");
    // Each "json" in the path becomes "png", in directory names as well as in the extension.
    EXPECT_EQ(MapFile::PicturePathOf("/json/maps/12.json"), "/png/maps/12.png");
    EXPECT_EQ(MapFile::LevelNameOf("C:\\maps\\12.json"), "12");
    // The name runs from the last separator, of either kind, to the first dot after it, so
    // "7.backup.json" gives "7". A path with neither is returned whole.
    EXPECT_EQ(MapFile::LevelNameOf("/data/Map/7.backup.json"), "7");
    EXPECT_EQ(MapFile::LevelNameOf("C:\\maps/x\\forest.json"), "forest");
    EXPECT_EQ(MapFile::LevelNameOf("12"), "12");
}

TEST(MapFileTest, WriteThenReadGivesTheSameMap) {
    TempDir dir;
    const std::string path = dir / "5.json";
    MapFile::Write(OneCellMap(), path);
    EXPECT_EQ(ReadBytes(path), kOneCellJson);
    const MapData back = MapFile::Read(path);
    EXPECT_EQ(*back.GridDataDictionary, *OneCellMap().GridDataDictionary);
    EXPECT_EQ(back.GridWidth, 60);
}

TEST(MapFileTest, TextFileReplacesWholeFilesAndDropsAByteOrderMark) {
    TempDir dir;
    const std::string path = dir / "t.json";
    MapTextFile::Write("a much longer text than the next one", path);
    // Writing a shorter text over a longer one shows that nothing of the old content remains, even
    // when the new text is empty.
    MapTextFile::Write("", path);
    EXPECT_EQ(ReadBytes(path), "");
    // The three bytes are the UTF-8 byte order mark, which would otherwise reach the JSON parser
    // as part of the text.
    WriteBytes(path, "\xEF\xBB\xBF{}");
    EXPECT_EQ(MapTextFile::Read(path), "{}");
    EXPECT_EQ(FileCount(dir.path()), 1u) << "no temporary files left";
}

TEST(MapFileTest, FailuresNameThePathAndLeaveTheOldFile) {
    TempDir dir;
    EXPECT_THROW(MapTextFile::Read(dir / "missing.json"), std::filesystem::filesystem_error);
    // Writing a text file does not create missing directories; MapFile::Save does that for the map
    // directory.
    EXPECT_THROW(MapTextFile::Write("{}", dir / "no/such/dir.json"), std::filesystem::filesystem_error);
    try {
        MapTextFile::Read(dir / "missing.json");
    } catch (const std::filesystem::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(e.path1(), dir / "missing.json");
    }

    // A map that cannot be written leaves the file it would have replaced as it was.
    const std::string path = dir / "5.json";
    MapFile::Write(OneCellMap(), path);
    MapData bad = OneCellMap();
    (*bad.GridDataDictionary)["0_0"].Extra = "\xff";
    EXPECT_THROW(MapFile::Write(bad, path), Map::MapFormatError);
    // The map file itself serves as the picture, simply because it exists: the save then fails on
    // the text and not on a missing picture.
    EXPECT_THROW(MapFile::Save(bad, dir.path() + "/", 5, dir / "5.json"), Map::MapFormatError);
    // A directory in the way of the file: the rename fails, and nothing is left behind.
    std::filesystem::create_directories(dir / "6.json/inside");
    EXPECT_THROW(MapFile::Write(OneCellMap(), dir / "6.json"), std::filesystem::filesystem_error);
    EXPECT_EQ(ReadBytes(path), kOneCellJson);
    // The two entries are 5.json and the directory 6.json. A leftover temporary file or a copied
    // 5.png would raise the count.
    EXPECT_EQ(FileCount(dir.path()), 2u);
}

TEST(MapFileTest, SaveCreatesTheDirectoryAndCopiesThePictureOnlyOnce) {
    TempDir dir;
    WriteBytes(dir / "forest.jpg", "first picture");
    WriteBytes(dir / "other.png", "second picture");
    const std::string maps = dir / "Map/";
    // The map directory does not exist before this call.
    MapFile::Save(OneCellMap(), maps, 12, dir / "forest.jpg");
    EXPECT_EQ(ReadBytes(maps + "12.json"), kOneCellJson);
    EXPECT_EQ(ReadBytes(maps + "12.png"), "first picture");

    MapData changed = OneCellMap();
    changed.GridWidth = 80;
    // The map is replaced, but 12.png already exists and stays, although a different picture is
    // passed.
    MapFile::Save(changed, maps, 12, dir / "other.png");
    EXPECT_THAT(ReadBytes(maps + "12.json"), ::testing::StartsWith(R"({"GridWidth":80,)"));
    EXPECT_EQ(ReadBytes(maps + "12.png"), "first picture");
    EXPECT_EQ(FileCount(maps), 2u);

    // Without a picture to copy nothing is written.
    EXPECT_THROW(MapFile::Save(changed, maps, 13, dir / "gone.png"), std::filesystem::filesystem_error);
    // The missing picture has to be noticed before the map is written, or a map without its
    // picture would remain.
    EXPECT_FALSE(std::filesystem::exists(maps + "13.json"));
}

} // namespace
