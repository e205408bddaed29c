/*
 * Checks the text form of a map cell in both directions and the errors for malformed text. The
 * pieces between underscores are the area, region and treasure field, then Land, Touch, TouchId,
 * X, Y and an optional free text. Cell and WorkedCells supply cells with known strings, and the
 * tests for Str2AR and AR2Str treat the first piece on its own. Zero values are written as empty
 * pieces, except for the coordinates, which must be present.
 */
#include "map/GridData.h"

#include "map/MapFormatError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Map::GridData;
using Map::MapFormatError;

namespace {

GridData Cell(int x, int y) {
    GridData cell;
    cell.WordPosX = x;
    cell.WordPosY = y;
    return cell;
}

struct WorkedCell {
    GridData cell;
    const char* text;
};

std::vector<WorkedCell> WorkedCells() {
    GridData region7 = Cell(0, 0);
    region7.Region = 7;
    GridData treasure3 = Cell(1, 1);
    treasure3.Treasure = 3;
    GridData full = Cell(10, 4);
    full.Area = 2;
    full.Region = 5;
    full.Treasure = 1;
    full.Land = 3;
    full.Touch = 4;
    full.TouchId = 1001;
    full.Extra = "gate_a";
    // In the longest string, a2|5|t1 holds area 2, region 5 and treasure 1, followed by Land 3,
    // Touch 4, TouchId 1001, position 10, 4 and the text. For region 7 alone, the three empty
    // pieces after the 7 keep the coordinates in their places.
    return {
        {Cell(3, -2), "____3_-2"}, {region7, "7____0_0"},
        {treasure3, "t3____1_1"},  {full, "a2|5|t1_3_4_1001_10_4_gate_a"},
        {Cell(0, -1), "____0_-1"},
    };
}

TEST(GridDataTest, WorkedCellStringsWriteAndReadBack) {
    for (const auto& [cell, text] : WorkedCells()) {
        EXPECT_EQ(cell.ToString(), text);
        EXPECT_EQ(GridData(text), cell) << text;
    }
}

TEST(GridDataTest, DefaultCellHasEveryFieldZeroAndNoText) {
    EXPECT_EQ(GridData().ToString(), "____0_0");
    EXPECT_EQ(GridData(), GridData("____0_0"));
}

TEST(GridDataTest, AreaRegionTreasureReadInAnyOrderAndWriteInOne) {
    // The prefix a or t identifies a part and a bare number is the region, so order is free and
    // empty parts between bars are skipped.
    for (const char* field : {"a2|5|t1", "5|t1|a2", "t1|a2|5", "|5|||a2|t1|"}) {
        GridData cell;
        cell.Str2AR(field);
        EXPECT_EQ(cell.Area, 2) << field;
        EXPECT_EQ(cell.Region, 5) << field;
        EXPECT_EQ(cell.Treasure, 1) << field;
        EXPECT_EQ(cell.AR2Str(), "a2|5|t1") << field;
        // The four underscores enclose empty Land, Touch and TouchId pieces, so the field goes
        // through the whole constructor too.
        EXPECT_EQ(GridData(std::string(field) + "____0_0").ToString(), "a2|5|t1____0_0") << field;
    }
}

TEST(GridDataTest, Str2ARSetsOnlyWhatTheFieldHolds) {
    GridData cell;
    cell.Area = 4;
    cell.Region = 8;
    cell.Treasure = 9;
    cell.Str2AR("|5|");
    EXPECT_EQ(cell.Area, 4);
    EXPECT_EQ(cell.Region, 5);
    EXPECT_EQ(cell.Treasure, 9);
    cell.Str2AR("");
    EXPECT_EQ(cell.AR2Str(), "a4|5|t9");
    // When a part occurs twice the later one wins, so t2 followed by t6 leaves 6. The sign belongs
    // to the number after the prefix.
    cell.Str2AR("t2|t6|a-3");
    EXPECT_EQ(cell.Treasure, 6);
    EXPECT_EQ(cell.Area, -3);
    EXPECT_EQ(cell.AR2Str(), "a-3|5|t6");
}

TEST(GridDataTest, AreaRegionTreasureFieldSeparatesOnlyWhatIsThere) {
    const struct {
        int area, region, treasure;
        const char* field;
    } cases[] = {
        {0, 0, 0, ""},      {2, 0, 0, "a2"},   {0, 0, 1, "t1"},
        {2, 0, 1, "a2|t1"}, {0, 5, 1, "5|t1"}, {0, -5, 0, "-5"},
    };
    for (const auto& c : cases) {
        GridData cell;
        cell.Area = c.area;
        cell.Region = c.region;
        cell.Treasure = c.treasure;
        EXPECT_EQ(cell.AR2Str(), c.field);
    }
}

TEST(GridDataTest, FreeTextKeepsItsUnderscoresAndEmptyTextAddsNone) {
    // Text after the sixth underscore is taken whole, so it may contain further underscores and
    // bars; for "_" the string is "____1_2__".
    for (const char* extra : {"gate_a", "_", "a__b_", "门_1", "x|y"}) {
        GridData cell = Cell(1, 2);
        cell.Extra = extra;
        const std::string text = cell.ToString();
        EXPECT_EQ(text, std::string("____1_2_") + extra);
        EXPECT_EQ(GridData(text).Extra, extra);
    }
    // A trailing "_" stands for empty text and is not written again.
    EXPECT_EQ(GridData("____1_2_").Extra, "");
    EXPECT_EQ(GridData("____1_2_").ToString(), "____1_2");
}

TEST(GridDataTest, NegativeValuesRoundTrip) {
    // The smallest int must survive, so a reader that parsed the digits first and negated them
    // afterwards would overflow here.
    GridData cell = Cell(-7, -2147483648);
    cell.Land = -1;
    cell.TouchId = -1001;
    EXPECT_EQ(cell.ToString(), "_-1__-1001_-7_-2147483648");
    EXPECT_EQ(GridData(cell.ToString()), cell);
}

TEST(GridDataTest, MalformedCellStringsAreRefused) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "cell string \"\": 1 pieces separated by \"_\", at least 6 expected"},
        {"___3_-2", "cell string \"___3_-2\": 5 pieces separated by \"_\", at least 6 expected"},
        {"____x_0", "cell string \"____x_0\": \"x\" is not a decimal integer"},
        {"_____0", "cell string \"_____0\": \"\" is not a decimal integer"},
        {"____0_", "cell string \"____0_\": \"\" is not a decimal integer"},
        {"_3a___0_0", "cell string \"_3a___0_0\": \"3a\" is not a decimal integer"},
        {"__+4__0_0", "cell string \"__+4__0_0\": \"+4\" is not a decimal integer"},
        {"___ 1_0_0", "cell string \"___ 1_0_0\": \" 1\" is not a decimal integer"},
        {"____2147483648_0", "cell string \"____2147483648_0\": \"2147483648\" is not a decimal integer"},
        {"a____0_0",
         "cell string \"a____0_0\": area/region/treasure field \"a\": \"\" is not a decimal integer"},
        {"a2|tx____0_0", "cell string \"a2|tx____0_0\": area/region/treasure field \"a2|tx\": \"x\" is not a "
                         "decimal integer"},
        {"r5____0_0",
         "cell string \"r5____0_0\": area/region/treasure field \"r5\": \"r5\" is not a decimal integer"},
        {"1,000____0_0", "cell string \"1,000____0_0\": area/region/treasure field \"1,000\": \"1,000\" is "
                         "not a decimal integer"},
    };
    for (const auto& c : cases) {
        try {
            GridData cell(c.text);
            // Reached when the constructor accepts the text; the failure is recorded and the
            // remaining cases still run.
            ADD_FAILURE() << c.text << " was read as " << cell.ToString();
        } catch (const MapFormatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
