// Table files read by column name, and repeated attributes refused.
#include "tools/XMLTable.h"
#include "tools/TableDataError.h"

#include "tests/tools/ToolTestSupport.h"

#include <gmock/gmock.h>

namespace {

using CoolFramework::ItemDic;
using CoolFramework::TableDataError;
using CoolFramework::XMLTable;
using tooltest::WorkFolderTest;
using tooltest::writeText;

using XMLTableTest = WorkFolderTest;

// read goes by the template's columns: "extra" is dropped because no title names it, and a missing
// attribute gets that column's mrValue, here "no name" for the first row. readAttributes knows no
// template, so it keeps "extra" and fills nothing in. Entities are decoded on the way, B&amp;b
// becoming B&b.
TEST_F(XMLTableTest, RowsAreReadByColumnNameWithDefaultsForMissingAttributes) {
    const auto path = (root / "Hero.xml").string();
    writeText(path, R"(<xml><item level="3" extra="x" id="1"/><item name="B&amp;b" id="2"/></xml>)");
    CoolFramework::XMLTempVO vo;
    for (const char* name : {"id", "name", "level"}) {
        CoolFramework::TitleVO tit;
        tit.titName = name;
        tit.mrValue = std::string("no ") + name;
        vo.titleList.push_back(tit);
    }
    const std::vector<ItemDic> rows = XMLTable::read(path, vo);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (ItemDic{{"id", "1"}, {"name", "no name"}, {"level", "3"}}));
    EXPECT_EQ(rows[1], (ItemDic{{"id", "2"}, {"name", "B&b"}, {"level", "no level"}}));
    EXPECT_EQ(XMLTable::readAttributes(path)[0], (ItemDic{{"level", "3"}, {"extra", "x"}, {"id", "1"}}));
}

// The message counts in two ways: 3 is the line in the file, as <xml> stands on the first, and 2
// is the row among the items. Another attribute stands between the two names, so comparing
// neighbours only would miss the repeat.
TEST_F(XMLTableTest, ARepeatedAttributeIsRefusedNamingTheRowAndTheAttribute) {
    const auto path = (root / "Hero.xml").string();
    writeText(
        path,
        "<xml>\n<item id=\"1\" name=\"a\"/>\n<item id=\"2\" name=\"b\" level=\"1\" name=\"c\"/>\n</xml>");
    try {
        XMLTable::readAttributes(path);
        ADD_FAILURE() << "read";
    } catch (const TableDataError& e) {
        EXPECT_EQ(std::string(e.what()),
                  path + ":3: not well-formed XML (row 2 has the attribute \"name\" twice)");
    }
}

TEST_F(XMLTableTest, NestingPastTheLimitIsRefusedWhereItGoesTooDeep) {
    const auto path = (root / "Deep.xml").string();
    const struct {
        size_t levels;
        std::string error; // empty: read
    } cases[] = {
        {256, ""},
        {257, path + ":2: not well-formed XML (elements nested deeper than 256 levels)"},
        {100'000, path + ":2: not well-formed XML (elements nested deeper than 256 levels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        // The root and one row on the first line, the rest nested inside the row.
        std::string text = "<xml><item id=\"1\">\n";
        // Starts at 2 because <xml> and <item> already make two levels. For 257 the loop adds 255
        // elements, and the last of them is the one too deep.
        for (size_t i = 2; i < c.levels; ++i)
            text += "<a>";
        for (size_t i = 2; i < c.levels; ++i)
            text += "</a>";
        text += "</item></xml>";
        writeText(path, text);
        try {
            XMLTable::readAttributes(path);
            // Reached only when the read succeeded, so a case that expects an error fails here
            // instead of passing unnoticed.
            EXPECT_EQ(c.error, "");
        } catch (const TableDataError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

} // namespace
