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

} // namespace
