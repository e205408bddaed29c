/*
 * Checks the conversion of a map between its in-memory form, its save form and its JSON text.
 * MapData becomes MapSaveData, which lists cells as strings, and that is written as one line of
 * JSON; AnalysisMapData goes the other way and keys each cell by its position. The tests pin the
 * exact text, the order of cells and regions, the escaping of characters, the defaults for absent
 * members and the message for each kind of refused text.
 */
#include "map/MapData.h"

#include "map/MapFormatError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Map::GridData;
using Map::MapData;
using Map::MapFormatError;
using Map::MapSaveData;
using Map::RegionData;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Builds a map with varied cells: bare ones, a negative coordinate, several tags in the first
// piece, and free text that itself contains the separator. The region has one kind with candidates
// and one with a zero count and an empty list, since both must survive a round trip.
MapData SmallMap() {
    MapData map;
    map.GridWidth = 60;
    map.GridHeight = 30;
    // Pieces are separated by "_", and the fifth and sixth are the position: "7_2___1_0" splits
    // into 7, 2, two empty pieces, 1 and 0, so its key is "1_0".
    for (const char* text : {"____0_0", "7_2___1_0", "a2|5|t1_3_4_1001_10_4_gate_a", "____0_-1"}) {
        GridData cell(text);
        (*map.GridDataDictionary)[std::to_string(cell.WordPosX) + "_" + std::to_string(cell.WordPosY)] = cell;
    }
    RegionData region;
    region.RefreshCount["0"] = 3;
    region.RefreshCount["6"] = 0;
    region.RefreshProbability["0"] = {"1001_50", "1002_25"};
    region.RefreshProbability["6"] = {};
    (*map.RegionDataDictionary)["7"] = region;
    return map;
}

// Written out by hand, so that a change in member order, spacing or cell order shows up even when
// writer and reader still agree with each other.
constexpr const char* kSmallMapJson =
    R"({"GridWidth":60,"GridHeight":30,"GridDataList":["____0_0","7_2___1_0","a2|5|t1_3_4_1001_10_4_gate_a",)"
    R"("____0_-1"],"RegionDataDictionary":{"7":{"RefreshCount":{"0":3,"6":0},)"
    R"("RefreshProbability":{"0":["1001_50","1002_25"],"6":[]}}}})";

TEST(MapDataTest, MapFileIsOneLineWithMembersInOrder) {
    EXPECT_EQ(SmallMap().ToMapSaveData().ToJson(), kSmallMapJson);
    // An empty map still writes all four members, with zeros and empty containers.
    EXPECT_EQ(MapData().ToMapSaveData().ToJson(),
              R"({"GridWidth":0,"GridHeight":0,"GridDataList":[],"RegionDataDictionary":{}})");
}

// The keys in memory here are the whole cell strings, yet after the round trip "____-1_0" is found
// under "-1_0": the save form drops the keys and reading derives them from the position. The
// positions are deliberately unsorted, so that any sorting on the way would be noticed.
TEST(MapDataTest, CellsAreWrittenInInsertionOrderAndKeyedByTheirOwnPosition) {
    MapData map;
    for (const char* text : {"____5_5", "____-1_0", "____2_-3", "____0_0"}) {
        GridData cell(text);
        (*map.GridDataDictionary)[text] = cell; // keys need not be cell keys in memory
    }
    const MapSaveData save = map.ToMapSaveData();
    EXPECT_THAT(save.GridDataList, ElementsAre("____5_5", "____-1_0", "____2_-3", "____0_0"));
    const MapData back = save.ToMapData();
    std::vector<std::string> keys;
    for (const auto& [key, cell] : *back.GridDataDictionary)
        keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre("5_5", "-1_0", "2_-3", "0_0"));
}

// Compares pointers. A region edited through one of these objects is therefore seen through the
// others as well, in both directions of the conversion.
TEST(MapDataTest, RegionTableIsSharedNotCopied) {
    const MapData map = SmallMap();
    const MapSaveData save = map.ToMapSaveData();
    EXPECT_EQ(save.RegionDataDictionary, map.RegionDataDictionary);
    EXPECT_EQ(save.ToMapData().RegionDataDictionary, map.RegionDataDictionary);
}

TEST(MapDataTest, MapFileReadsBackUnchanged) {
    const MapData map = SmallMap();
    const MapData back = MapData::AnalysisMapData(map.ToMapSaveData().ToJson());
    EXPECT_EQ(back.GridWidth, 60);
    EXPECT_EQ(back.GridHeight, 30);
    EXPECT_EQ(*back.GridDataDictionary, *map.GridDataDictionary);
    EXPECT_EQ(*back.RegionDataDictionary, *map.RegionDataDictionary);
    // Writing the result again also pins the order of cells and regions in the tables that were
    // read.
    EXPECT_EQ(back.ToMapSaveData().ToJson(), kSmallMapJson);
}

TEST(MapDataTest, TextOutsidePrintableAsciiIsWrittenAsUtf16Escapes) {
    MapData map;
    GridData cell;
    // One character for each path through the writer: two, three and four byte UTF-8, the delete
    // character, quote and backslash, and control characters, including those for which JSON has a
    // short escape.
    cell.Extra = "门\x7f\té😀\"\\\b\f\n\r\x01";
    (*map.GridDataDictionary)["0_0"] = cell;
    (*map.RegionDataDictionary)["1"].RefreshProbability["0"] = {"怪_1", "a\tb\n"};
    const std::string json = map.ToMapSaveData().ToJson();
    EXPECT_THAT(
        json,
        HasSubstr(R"(["____0_0_\u95e8\u007f\u0009\u00e9\ud83d\ude00\"\\\u0008\u000c\u000a\u000d\u0001"])"));
    EXPECT_THAT(json, HasSubstr(R"(["\u602a_1","a\u0009b\u000a"])"));
    for (unsigned char c : json)
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << int(c);
    // Reading has to join the pair again and restore the original UTF-8 bytes.
    const MapData back = MapData::AnalysisMapData(json);
    EXPECT_EQ(back.GridDataDictionary->Find("0_0")->Extra, cell.Extra);
    EXPECT_EQ(*back.RegionDataDictionary, *map.RegionDataDictionary);
}

TEST(MapDataTest, ReaderTakesAnyMemberOrderAndWhitespaceAndKeepsDefaultsForMissingMembers) {
    const MapData map =
        MapData::AnalysisMapData("\r\n { \"RegionDataDictionary\" : { \"2\" : { \"RefreshProbability\" : { "
                                 "\"1\" : [ \"5_\\u0035\" ] } } } ,\n"
                                 "\t\"GridDataList\":[ \"____1_\\u0031\" ] , \"GridHeight\" : 16 , "
                                 "\"Comment\" : [1, {\"x\": null}] } \n");
    EXPECT_EQ(map.GridWidth, 0);
    EXPECT_EQ(map.GridHeight, 16);
    ASSERT_EQ(map.GridDataDictionary->size(), 1u);
    EXPECT_EQ(map.GridDataDictionary->Find("1_1")->WordPosY, 1);
    const RegionData* region = map.RegionDataDictionary->Find("2");
    // Stops the test here when the region is absent, because the next lines dereference the
    // pointer.
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->RefreshCount.empty());
    EXPECT_THAT(*region->RefreshProbability.Find("1"), ElementsAre("5_5"));

    // Even when the members are absent the tables exist and are empty, so callers need no null
    // check.
    const MapData empty = MapData::AnalysisMapData("{}");
    EXPECT_TRUE(empty.GridDataDictionary->empty());
    EXPECT_TRUE(empty.RegionDataDictionary->empty());
}

// Keys are text, not numbers: read as numbers, "01" and "1" would collapse into one region and
// "00" and "0" into one count. The order "10", "01", "1" is neither numeric nor alphabetic, so
// only insertion order can produce it.
TEST(MapDataTest, RegionKeysKeepTheirTextAndOrder) {
    const char* json = R"({"RegionDataDictionary":{"10":{},"01":{"RefreshCount":{"00":1,"0":2}},"1":{}}})";
    const MapData map = MapData::AnalysisMapData(json);
    std::vector<std::string> keys;
    for (const auto& [key, region] : *map.RegionDataDictionary)
        keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre("10", "01", "1"));
    EXPECT_EQ(*map.RegionDataDictionary->Find("01")->RefreshCount.Find("00"), 1);
    EXPECT_EQ(*map.RegionDataDictionary->Find("01")->RefreshCount.Find("0"), 2);
    EXPECT_TRUE(map.RegionDataDictionary->Find("1")->RefreshCount.empty());
    // Members that were absent in the input are written as empty objects, so the output is longer
    // than the text it was read from.
    EXPECT_EQ(
        map.ToMapSaveData().ToJson(),
        R"({"GridWidth":0,"GridHeight":0,"GridDataList":[],"RegionDataDictionary":{"10":{"RefreshCount":{},)"
        R"("RefreshProbability":{}},"01":{"RefreshCount":{"00":1,"0":2},"RefreshProbability":{}},)"
        R"("1":{"RefreshCount":{},"RefreshProbability":{}}}})");
}

TEST(MapDataTest, TextThatIsNotAMapIsRefusedWithTheReason) {
    // Integers must be written as such and fit 32 bits: 60.0 is refused despite its whole value,
    // and 2147483648 is one above the largest allowed. Byte positions count from 1, so in
    // {"GridWidth":1e400} the number ends at byte 18. In the list with a trailing comma the
    // closing bracket is byte 43, and [1] names the element that should have followed the comma.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "map text is not JSON: "},
        {"{\"GridWidth\":60", "map text is not JSON: "},
        {"{} {}", "map text is not JSON: "},
        {"[]", "map text: the document is not a JSON object"},
        {"\"GridWidth\"", "map text: the document is not a JSON object"},
        {R"({"GridWidth":60.0})", "map text: \"GridWidth\" is not a 32-bit integer"},
        {R"({"GridWidth":"60"})", "map text: \"GridWidth\" is not a 32-bit integer"},
        {R"({"GridHeight":2147483648})", "map text: \"GridHeight\" is not a 32-bit integer"},
        {R"({"GridHeight":null})", "map text: \"GridHeight\" is not a 32-bit integer"},
        {R"({"GridWidth":1e400})", "map text: \"GridWidth\" holds a number out of range (at byte 18)"},
        {R"({"RegionDataDictionary":{"1":{"RefreshCount":{"0":-1e999}}}})",
         "map text: \"RegionDataDictionary\".\"1\".\"RefreshCount\".\"0\" holds a number out of range"},
        {R"({"GridDataList":["____0_0",1E+400]})",
         "map text: \"GridDataList\"[1] holds a number out of range"},
        {R"({"GridWidth":60,"GridDataList":["____0_0",])",
         "map text is not JSON: syntax error at byte 43, in member \"GridDataList\"[1]"},
        {R"({"GridDataList":"____0_0"})", "map text: \"GridDataList\" is not a JSON array"},
        {R"({"GridDataList":["____0_0",7]})", "map text: \"GridDataList\"[1] is not a string"},
        {R"({"RegionDataDictionary":[]})", "map text: \"RegionDataDictionary\" is not a JSON object"},
        {R"({"RegionDataDictionary":{"1":3}})",
         "map text: \"RegionDataDictionary\".\"1\" is not a JSON object"},
        {R"({"RegionDataDictionary":{"1":{"RefreshCount":{"0":"3"}}}})",
         "map text: \"RegionDataDictionary\".\"1\".\"RefreshCount\".\"0\" is not a 32-bit integer"},
        {R"({"RegionDataDictionary":{"1":{"RefreshProbability":{"0":"1001_50"}}}})",
         "map text: \"RegionDataDictionary\".\"1\".\"RefreshProbability\".\"0\" is not a JSON array"},
        {R"({"GridDataList":["____0_0","___1_1"]})",
         "cell string \"___1_1\": 5 pieces separated by \"_\", at least 6 expected"},
        {R"({"GridDataList":["t1____0_0","a2____0_0"]})", "cell string \"a2____0_0\": a second cell at 0_0"},
        {"{\"GridDataList\":[\"____0_0_\xff\"]}", "map text is not JSON: "},
    };
    for (const auto& c : cases) {
        try {
            MapData map = MapData::AnalysisMapData(c.text);
            // Reached only when the text was accepted. The failure does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.text << " was read with " << map.GridDataDictionary->size() << " cells";
        } catch (const MapFormatError& e) {
            // Only the start is compared, because for broken JSON the rest of the message may
            // carry further detail after the fixed prefix.
            EXPECT_THAT(e.what(), ::testing::StartsWith(c.message)) << c.text;
        }
    }
}

// The byte 0xff cannot occur in UTF-8, so there is no code point to escape. Writing throws instead
// of replacing the byte, which would change the text unnoticed.
TEST(MapDataTest, TextThatIsNotUtf8CannotBeWritten) {
    MapData map;
    GridData cell;
    cell.Extra = "\xff";
    (*map.GridDataDictionary)["0_0"] = cell;
    EXPECT_THROW(map.ToMapSaveData().ToJson(), MapFormatError);
}

} // namespace
