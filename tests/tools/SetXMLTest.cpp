/*
 * Checks the table editor: loading a table's XML file, saving, deleting, sorting and filtering its
 * rows, and judging its values. SetXML finds its template in TxtMain::TEMPJSONLIST by the name in
 * SetXML::TEMPNAME, so both must be set before init. chooseId and isNew then decide whether
 * saveItem changes the selected row or adds one. A recurring rule is that a refused action leaves
 * the file as it was and says why in the log, in lastError or in rowFaults.
 */
#include "tools/SetXML.h"

#include "tests/tools/ToolTestSupport.h"
#include "tools/TxtMain.h"
#include "tools/XMLTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

// Has a type column, a child-type column, a required name and defaults for job and sub. No child
// types are listed, and the saves below are accepted with any whole number under sub.
XMLTempVO heroTemplate() {
    XMLTempVO vo;
    vo.tempName = "Hero";
    vo.isCreatType = 1;
    vo.typeName = "job";
    vo.typeDic["1"] = "战士";
    vo.typeDic["2"] = "法师";
    vo.isCreatChildType = 1;
    vo.childTypeName = "sub";
    vo.titleList.push_back({.titName = "id", .isKey = 1});
    vo.titleList.push_back({.titName = "name", .type = 1, .isMust = 1});
    vo.titleList.push_back({.titName = "job", .mrValue = "1"});
    vo.titleList.push_back({.titName = "sub", .mrValue = "0"});
    return vo;
}

// The default arguments equal the template's defaults, so a row built from id and name matches one
// the reader has filled in.
ItemDic row(const std::string& id, const std::string& name, const std::string& job = "1",
            const std::string& sub = "0") {
    ItemDic r;
    r["id"] = id;
    r["name"] = name;
    r["job"] = job;
    r["sub"] = sub;
    return r;
}

class SetXMLTest : public tooltest::WorkFolderTest {
protected:
    void SetUp() override {
        WorkFolderTest::SetUp();
        TxtMain::TEMPJSONLIST = {heroTemplate()};
        SetXML::TEMPNAME = "Hero";
        table.init();
    }
    fs::path file() const { return work / "xml" / "Hero.xml"; }
    // A failed assertion in a helper leaves the helper alone: the test that called it is marked
    // failed but runs on.
    void saveNew(const ItemDic& r) {
        table.isNew = true;
        ASSERT_TRUE(table.saveItem(r)) << errors();
    }
    SetXML table;
};

TEST_F(SetXMLTest, SavesOrderByKeyAndWriteTheExactFile) {
    // Loading a table that has no file creates nothing; the folder appears with the first save.
    EXPECT_FALSE(fs::exists(work / "xml"));
    saveNew(row("5", "e"));
    saveNew(row("2", "b"));
    saveNew(row("9", "i"));
    // The selection follows the row just saved. Key 9 sorts last of 2, 5 and 9, so the index is 2.
    EXPECT_EQ(table.chooseId, 2);
    EXPECT_FALSE(table.isNew);
    EXPECT_EQ(tooltest::readText(file()), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                          "<xml>\n"
                                          "<item id=\"2\" name=\"b\" job=\"1\" sub=\"0\"/>\n"
                                          "<item id=\"5\" name=\"e\" job=\"1\" sub=\"0\"/>\n"
                                          "<item id=\"9\" name=\"i\" job=\"1\" sub=\"0\"/>\n"
                                          "</xml>\n");
    saveNew(row("3", "c"));
    EXPECT_EQ(table.chooseId, 1);

    // Changing the selected row's key moves it and keeps it selected.
    ASSERT_TRUE(table.saveItem(row("10", "c")));
    // Key 3 became 10, so the order is now 2, 5, 9, 10. Keys compare as numbers; as text, "10"
    // would come before "2".
    EXPECT_EQ(table.chooseId, 3);
    EXPECT_EQ(table.itemDicList[3].Get("name", ""), "c");
}

// Equal keys do not keep their order. From 3a 1b 3c 2d, swapping b to the front gives 1b 3a 3c 2d,
// and swapping d with a gives 1b 2d 3c 3a, so a ends behind c. A stable sort would change the
// files' row order.
TEST_F(SetXMLTest, ExchangeSortGivesItsOwnOrderForEqualKeys) {
    std::vector<ItemDic> rows = {row("3", "a"), row("1", "b"), row("3", "c"), row("2", "d")};
    // The third argument is the index of a row to follow, here a at 0. The return value is where
    // that row ended up, 3.
    const int tracked = XMLTable::sortByKey(rows, "id", 0, "t.xml");
    std::vector<std::string> names;
    for (const auto& r : rows)
        names.push_back(r.Get("name", ""));
    EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "c", "a"}));
    EXPECT_EQ(tracked, 3);
}

TEST_F(SetXMLTest, ValuesSurviveSaveAndReloadAndASecondParser) {
    // A parser turns raw tabs and line breaks in an attribute into spaces, so these must be
    // written as character references to survive. The last value is empty in a required column: a
    // save takes it, and checkRows is what reports it.
    const std::vector<std::string> values = {"say \"hi\"", "a & b <c> 'd'", "line1\nline2\tend\r",
                                             "  spaced  ", "中文，标点",    ""};
    for (size_t i = 0; i < values.size(); ++i)
        saveNew(row(std::to_string(i), values[i]));
    SetXML reread;
    ASSERT_TRUE(reread.init());
    ASSERT_EQ(reread.itemDicList.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(reread.itemDicList[i].Get("name", "?"), values[i]) << i;
    EXPECT_EQ(reread.itemDicList, table.itemDicList);

    // A second parser has to accept the file too, so a matching mistake in our writer and reader
    // cannot hide.
    EXPECT_EQ(tooltest::run({"xmllint", "--noout", file().string()}), 0);
    // libxml2 reads the same values back.
    for (size_t i = 0; i < values.size(); ++i) {
        // XPath counts from 1, hence i + 1.
        const fs::path out = root / "xpath.txt";
        ASSERT_EQ(tooltest::run({"xmllint", "--xpath",
                                 "string(/xml/item[" + std::to_string(i + 1) + "]/@name)", file().string()},
                                "", out.string()),
                  0);
        EXPECT_EQ(tooltest::readText(out), values[i] + "\n") << i; // xmllint ends its output with a line feed
    }
}

TEST_F(SetXMLTest, ReadingTakesAnyRowNamesAndDefaultsMissingAttributes) {
    tooltest::writeText(file(),
                        "<?xml version=\"1.0\"?>\n<rows><!-- note --><row id=\"1\" name=\"a\" extra=\"x\"/>"
                        "text<other name=\"b\" sub=\"&#10;\"/></rows>");
    ASSERT_TRUE(table.init()) << errors();
    ASSERT_EQ(table.itemDicList.size(), 2u);
    // The unknown attribute "extra" is dropped, and the missing job and sub take the template's
    // defaults.
    EXPECT_EQ(table.itemDicList[0], row("1", "a", "1", "0"));
    // The missing id stays empty, as its column has no default. The reference &#10; arrives as a
    // line feed.
    EXPECT_EQ(table.itemDicList[1], row("", "b", "1", "\n"));
    EXPECT_EQ(table.showKey, "name");
    EXPECT_EQ(table.keyTitName, "id");

    // A saved row takes the column order and the defaults too.
    table.chooseId = 1;
    // The row replaced here had a line feed under sub. The saved row has the default 0 instead: a
    // cell left out of a save takes the default, not the old value.
    ItemDic partial;
    partial["name"] = "c";
    partial["id"] = "4";
    ASSERT_TRUE(table.saveItem(partial)) << errors();
    EXPECT_NE(tooltest::readText(file()).find("<item id=\"4\" name=\"c\" job=\"1\" sub=\"0\"/>"),
              std::string::npos);
}

// showKey and keyTitName stay empty when the file has no rows, so code that uses them must expect
// that.
TEST_F(SetXMLTest, EmptyTableLeavesDisplayAndKeyColumnsUnset) {
    tooltest::writeText(file(), "<xml>\n</xml>\n");
    ASSERT_TRUE(table.init());
    EXPECT_TRUE(table.itemDicList.empty());
    EXPECT_EQ(table.showKey, "");
    EXPECT_EQ(table.keyTitName, "");
}

TEST_F(SetXMLTest, BrokenTableFileIsReportedAndChangesNothing) {
    saveNew(row("1", "a"));
    const auto rows = table.itemDicList;
    // An empty file, blanks alone, an unclosed item, a repeated attribute, two roots, text after
    // the root and an unclosed quote. An existing but empty file is a fault, unlike a missing one.
    for (const std::string bad :
         {"", "  \n", "<xml><item id=\"1\"></xml>", "<xml><item id=\"1\" id=\"2\"/></xml>", "<a/><b/>",
          "<xml/>junk", "<xml><item id=\"1\"/><item id=\"2/></xml>"}) {
        SCOPED_TRACE(bad);
        tooltest::writeText(file(), bad);
        log->Clear();
        EXPECT_FALSE(table.init());
        EXPECT_THAT(errors(), ::testing::ContainsRegex(file().string() + " 第 [0-9]+ 行不是格式正确的 XML"));
        // A failed load keeps the rows already in memory.
        EXPECT_EQ(table.itemDicList, rows);

        // The unread rows are not replaced by the ones in memory.
        table.isNew = true;
        // After a failed load, memory no longer stands for the file, so both saving and deleting
        // are refused; writing would destroy rows that nobody has read.
        EXPECT_FALSE(table.saveItem(row("2", "b")));
        table.chooseId = 0;
        EXPECT_FALSE(table.deleteItem());
        EXPECT_NE(errors().find(file().string() + "：文件无法读取，不会覆盖它"), std::string::npos)
            << errors();
        EXPECT_EQ(tooltest::readText(file()), bad);
    }
    tooltest::writeText(file(), "<xml/>");
    // A successful load lifts the block.
    ASSERT_TRUE(table.init());
    table.isNew = true;
    EXPECT_TRUE(table.saveItem(row("2", "b")));
}

TEST_F(SetXMLTest, KeysThatAreNotIntegersRefuseTheSaveAndKeepTheFile) {
    saveNew(row("1", "a"));
    const std::string before = tooltest::readText(file());
    // 2147483648 is one above the largest 32-bit integer. Hexadecimal, fractions and a double sign
    // are refused, not read in part.
    for (const std::string bad : {"abc", "", "2147483648", "1.5", "0x10", "--1"}) {
        SCOPED_TRACE(bad);
        log->Clear();
        table.isNew = true;
        EXPECT_FALSE(table.saveItem(row(bad, "b")));
        // The row still counts as new after the refusal, so a corrected save adds it and does not
        // overwrite the selected one.
        EXPECT_TRUE(table.isNew);
        EXPECT_EQ(table.itemDicList.size(), 1u);
        EXPECT_NE(errors().find(file().string() + "：第 2 行 列“id”的键“" + bad + "”不是 32 位整数"),
                  std::string::npos)
            << errors();
        EXPECT_EQ(tooltest::readText(file()), before);
    }
    // Blanks around the number and a leading plus are accepted, and so are both ends of the 32-bit
    // range.
    for (const std::string good : {" 42 ", "-7", "+3", "2147483647", "-2147483648"}) {
        int32_t v = 0;
        EXPECT_TRUE(XMLTable::parseKey(good, v)) << good;
    }
}

// Each refused save names file, row and column in the editor's words; the file stays.
TEST_F(SetXMLTest, RefusedSavesAreNamedInTheEditorsLanguageAndChangeNothing) {
    XMLTempVO vo = heroTemplate();
    // showTitName makes the messages add the shown name in brackets after the column name.
    vo.titleList.push_back({.titName = "speed", .showTitName = "速度", .type = 4});
    vo.titleList.push_back({.titName = "alive", .type = 5});
    vo.titleList.push_back({.titName = "tags", .type = 2});
    TxtMain::TEMPJSONLIST = {vo};
    // Loads again because the template in the list was replaced after SetUp.
    table.init();
    saveNew(row("1", "a"));
    const std::string before = tooltest::readText(file());
    const std::string at = "未保存：" + file().string() + "：";
    struct Case {
        bool isNew;
        std::string column, value, message;
    };
    const std::vector<Case> cases{
        {true, "job", "two", at + "新行 列“job”：“two”不是 32 位整数"},
        {true, "speed", "1e99", at + "新行 列“speed”（速度）：“1e99”超出 32 位浮点数的范围"},
        {true, "speed", "inf", at + "新行 列“speed”（速度）：“inf”不是有限的数"},
        {true, "alive", "yes", at + "新行 列“alive”：“yes”既不是 true 也不是 false"},
        {true, "tags", "1,a", at + "新行 列“tags”：“1,a”不是整数列表"},
        {false, "job", "x", at + "第 1 行 列“job”：“x”不是 32 位整数"},
        {true, "id", "1", at + "列“id”的键 1 已被第 1 行使用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A new row takes key 2 to avoid a clash, and a changed one keeps its key 1. The last case
        // then puts 1 into a new row, so that the clash is its one fault.
        ItemDic r = row(c.isNew ? "2" : "1", "b");
        r[c.column] = c.value;
        table.isNew = c.isNew;
        table.chooseId = 0;
        EXPECT_FALSE(table.saveItem(r));
        // A new row has no number yet and is called a new row in the message; a changed one is
        // named by its number, counted from 1.
        EXPECT_EQ(table.lastError, c.message);
        EXPECT_EQ(tooltest::readText(file()), before);
        EXPECT_EQ(table.itemDicList.size(), 1u);
    }
}

// What the check finds in the editor's rows, in the editor's words beside the check's.
TEST_F(SetXMLTest, RowFaultsAreAlsoNamedInTheEditorsLanguage) {
    XMLTempVO hero;
    hero.tempName = "Hero";
    hero.showName = "英雄";
    hero.isCreatType = 1;
    hero.typeName = "job";
    hero.typeDic["1"] = "战士";
    hero.isCreatChildType = 1;
    hero.childTypeName = "sub";
    hero.childTypeDic["1"]["11"] = "近战";
    hero.titleList.push_back({.titName = "id", .isKey = 1});
    hero.titleList.push_back({.titName = "name", .type = 1, .isMust = 1});
    hero.titleList.push_back({.titName = "job", .type = 0});
    hero.titleList.push_back({.titName = "sub", .type = 0});
    hero.titleList.push_back({.titName = "speed", .type = 4});
    hero.titleList.push_back({.titName = "main", .type = 0, .biaoName = "Skill"});
    // isMore allows several references in one cell, joined by underscores, as in "3_8".
    hero.titleList.push_back({.titName = "skills", .type = 2, .biaoName = "Skill", .isMore = 1});
    XMLTempVO skill;
    skill.tempName = "Skill";
    skill.showName = "技能";
    skill.titleList.push_back({.titName = "id", .isKey = 1});
    TxtMain::TEMPJSONLIST = {hero, skill};
    // Key 3 is the one row that references can point to.
    tooltest::writeText(work / "xml" / "Skill.xml", "<xml><item id=\"3\"/></xml>");
    table.init();
    struct Case {
        std::string column, value, shown;
    };
    const std::vector<Case> cases{
        {"id", "", "键是空的"},
        {"id", "x", "键“x”不是 32 位整数"},
        {"id", "1", "键 1 与第 1 行重复"},
        {"name", "", "必填的格子是空的"},
        {"speed", "fast", "“fast”不是有限的数"},
        {"job", "7", "类型“7”不在类型表中"},
        {"sub", "12", "子类型“12”不在类型“1”的子类型表中"},
        {"main", "9", "引用的表“Skill”没有键为“9”的行"},
        {"skills", "3__3", "“3__3”中有一个空的引用"},
        {"skills", "3_8", "“3_8”引用的表“Skill”没有键为“8”的行"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ItemDic first, second;
        // Both rows start without fault apart from the case's cell, so a finding can come from
        // nothing else.
        for (ItemDic* r : {&first, &second}) {
            (*r)["id"] = r == &first ? "1" : "2";
            (*r)["name"] = "a";
            (*r)["job"] = "1";
            (*r)["sub"] = "11";
            (*r)["speed"] = "1.5";
            (*r)["main"] = "3";
            (*r)["skills"] = "3";
        }
        second[c.column] = c.value;
        if (c.column == "job")
            second["sub"] = ""; // an unknown type has no child types
        // The rows are set directly, because saveItem would refuse some of these values before
        // checkRows could see them.
        table.itemDicList = {first, second};
        // checkRows returns the indexes of rows with faults. For the repeated key it blames the
        // later row, at index 1, and the text names the earlier one as row 1.
        EXPECT_EQ(table.checkRows(), std::vector<int>{1});
        ASSERT_EQ(table.rowFaults.size(), 1u) << (table.rowFaults.empty() ? "" : table.rowFaults[0].text());
        EXPECT_EQ(table.rowFaults[0].column, c.column) << table.rowFaults[0].text();
        // shown is the editor's text. what carries the check's own words, of which it matters here
        // that there are some.
        EXPECT_EQ(table.rowFaults[0].shown, c.shown);
        EXPECT_NE(table.rowFaults[0].what, "");
    }
}

// XML 1.0 has no way to write the bell character, not even as a reference, so the save must refuse
// it and keep the file.
TEST_F(SetXMLTest, ValuesXmlCannotCarryAreRefused) {
    saveNew(row("1", "a"));
    const std::string before = tooltest::readText(file());
    table.isNew = true;
    EXPECT_FALSE(table.saveItem(row("2", std::string("bell\x07"))));
    EXPECT_NE(errors().find("第 2 行 列“name”：值里有控制字符 0x07，XML 文件存不下"), std::string::npos)
        << errors();
    EXPECT_EQ(tooltest::readText(file()), before);
}

TEST_F(SetXMLTest, DeletingARowOrTheTemplate) {
    saveNew(row("1", "a"));
    saveNew(row("2", "b"));
    EXPECT_FALSE(SetXML().deleteItem()); // nothing selected
    table.chooseId = 0;
    ASSERT_TRUE(table.deleteItem());
    // After a deletion no row is selected, so a second delete cannot take the row that moved up.
    EXPECT_EQ(table.chooseId, -1);
    SetXML reread;
    reread.init();
    ASSERT_EQ(reread.itemDicList.size(), 1u);
    EXPECT_EQ(reread.itemDicList[0].Get("id", ""), "2");

    XMLTempVO other;
    other.tempName = "Other";
    TxtMain::TEMPJSONLIST.push_back(other);
    // Removes the template from the list and from txtTemp.work, but the table's own file stays on
    // disk.
    ASSERT_TRUE(table.deleteTemplate()) << errors();
    ASSERT_EQ(TxtMain::TEMPJSONLIST.size(), 1u);
    TxtMain::TEMPJSONLIST.clear();
    TxtMain::readFile();
    ASSERT_EQ(TxtMain::TEMPJSONLIST.size(), 1u);
    EXPECT_EQ(TxtMain::TEMPJSONLIST[0].tempName, "Other");
    EXPECT_TRUE(fs::exists(file()));
}

TEST_F(SetXMLTest, ReferencedTablesGiveTheirRowsAndTypeMaps) {
    XMLTempVO skill;
    skill.tempName = "Skill";
    skill.showName = "技能";
    skill.titleList.push_back({.titName = "hero", .biaoName = "Hero"});
    skill.titleList.push_back({.titName = "items", .biaoName = "Item", .isMore = 1});
    TxtMain::TEMPJSONLIST.push_back(skill);
    saveNew(row("3", "Ann", "2"));
    // Replaces the saved file with one whose row 7 has neither name nor job.
    tooltest::writeText(file().parent_path() / "Hero.xml",
                        "<xml><item id=\"3\" name=\"Ann\" job=\"2\"/><item id=\"7\"/></xml>");

    SetXML::TEMPNAME = "Skill";
    SetXML skills;
    skills.init();
    skills.setGLDic();
    ASSERT_EQ(skills.glDic.size(), 2u);
    // An entry holds key, shown name and type value. For row 7 the last two are empty: here a
    // missing job does not take the template's default of 1, as it does when the table itself is
    // loaded.
    EXPECT_EQ(skills.glDic.Get("Hero", {}), (std::vector<GLListVO>{{"3", "Ann", "2"}, {"7", "", ""}}));
    EXPECT_EQ(skills.glTypeDic.Get("Hero", {}), heroTemplate().typeDic);
    // No file for Item: empty rows and type map.
    EXPECT_TRUE(skills.glDic.Contains("Item"));
    // The fallbacks given to Get are not empty, so these checks would fail if Item had no entry at
    // all.
    EXPECT_TRUE(skills.glDic.Get("Item", {{}}).empty());
    EXPECT_TRUE(skills.glTypeDic.Get("Item", {{"x", "y"}}).empty());
}

TEST_F(SetXMLTest, FiltersByTypeAndChildType) {
    saveNew(row("1", "a", "1", "0"));
    saveNew(row("2", "b", "2", "5"));
    saveNew(row("3", "c", "2", "6"));
    EXPECT_EQ(table.showList(), (std::vector<int>{0, 1, 2}));
    table.typeKey = "2";
    EXPECT_EQ(table.showList(), (std::vector<int>{1, 2}));
    table.childTypeKey = "6";
    EXPECT_EQ(table.showList(), (std::vector<int>{2}));
    // A type key of "-1" shows all rows, and the child-type key "6" that is still set is then
    // ignored.
    table.typeKey = "-1";
    EXPECT_EQ(table.showList(), (std::vector<int>{0, 1, 2}));
}

} // namespace

namespace {

// Pins the rule for single values, without rows or files; an empty text means no fault. Numbers
// differ by type: a whole number may have blanks around it, while a float refuses a blank or a
// leading plus.
TEST(SetXMLValues, EachTypeTakesWhatItsGeneratedFieldCanHold) {
    struct Case {
        TitleVO tit;
        std::string value;
        std::string fault;
    };
    const TitleVO integer{.titName = "n", .type = 0};
    const TitleVO text{.titName = "t", .type = 1};
    const TitleVO list{.titName = "l", .type = 2};
    const TitleVO lists{.titName = "ll", .type = 3};
    // The column's type is int, yet "3_7" passes, because a column with several references is not
    // judged as one number. Whether the rows exist is for checkRows to find.
    const TitleVO reference{.titName = "r", .type = 0, .biaoName = "Skill", .isMore = 1};
    const TitleVO real{.titName = "f", .type = 4};
    const TitleVO flag{.titName = "b", .type = 5};
    // 3.4e38 and 3.5e38 lie on either side of the largest 32-bit float. Bool cells are compared
    // exactly, so a capital letter or a trailing blank is a fault.
    const std::vector<Case> cases = {
        {integer, "", ""},
        {integer, "-2147483648", ""},
        {integer, " 7 ", ""},
        {integer, "2147483648", "is not a 32-bit whole number"},
        {integer, "1.5", "is not a 32-bit whole number"},
        {integer, "abc", "is not a 32-bit whole number"},
        {text, "anything \"at\" all", ""},
        {list, "1,2,-3", ""},
        {list, "1,x", "is not a list of whole numbers"},
        {lists, "1,2|3,4", ""},
        {lists, "1,2|a", "is not a list of lists of whole numbers"},
        {reference, "3_7", ""},
        {real, "1.5", ""},
        {real, "-2", ""},
        {real, "3e4", ""},
        {real, ".25", ""},
        {real, "3.4e38", ""},
        {real, "3.5e38", "is outside the range of a 32-bit float"},
        {real, "1,5", "is not a finite number"},
        {real, "+1", "is not a finite number"},
        {real, " 1", "is not a finite number"},
        {real, "0x10", "is not a finite number"},
        {real, "inf", "is not a finite number"},
        {real, "nan", "is not a finite number"},
        {real, "abc", "is not a finite number"},
        {flag, "true", ""},
        {flag, "false", ""},
        {flag, "True", "is neither true nor false"},
        {flag, "1", "is neither true nor false"},
        {flag, "false ", "is neither true nor false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetXML::valueFault(c.tit, c.value), c.fault) << c.tit.titName << " " << c.value;
}

} // namespace
