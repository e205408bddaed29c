/*
 * Checks how the template list travels between the static TxtMain::TEMPJSONLIST and the file
 * txtTemp.work under EditorMain::WORKURL, and also the button grid and the stored work folder. The
 * round trips fill the list, write it with creatTxt, clear it and load it with readFile, so the
 * comparison sees only what the file carried. A read that stops at a fault leaves readComplete
 * false, and creatTxt then refuses to write. List and folder are static state, which the shared
 * fixture resets around each of its tests.
 */
#include "tools/TxtMain.h"
#include "tools/TableDataError.h"

#include "engine/core/Prefs.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/EditorMain.h"

#include <gtest/gtest.h>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

// Must stay in step with kHeroJson, which is this template written out byte for byte. The
// broken-file cases also cut and patch its text by searching for pieces such as "2=法师".
XMLTempVO heroTemplate() {
    XMLTempVO vo;
    vo.tempName = "Hero";
    vo.showName = "英雄";
    vo.isCreatCode = 1;
    vo.isCreatType = 1;
    vo.typeName = "job";
    vo.typeNum = 2;
    // Key "2" goes in before "1" on purpose: the file must list the entries in insertion order,
    // which a sorted map would turn round.
    vo.typeDic["2"] = "法师";
    vo.typeDic["1"] = "战士";
    vo.isCreatChildType = 1;
    vo.childTypeName = "sub";
    vo.childTypeNum = "2,0";
    vo.childTypeDic["2"]["21"] = "火";
    vo.childTypeDic["2"]["22"] = "水";
    // Indexing alone adds key "1" with an empty inner map. It is written as "1=" with nothing
    // after the sign, so a type without child types keeps its place.
    vo.childTypeDic["1"];
    vo.titleList.push_back({.titName = "id", .showTitName = "编号", .type = 0, .isKey = 1, .mrValue = "0"});
    vo.titleList.push_back({.titName = "name", .showTitName = "名称", .type = 1, .isMust = 1, .msg = "名字"});
    return vo;
}

// Both maps are flattened into one string each. A comma separates entries and '=' follows the key;
// inside a child map '|' separates the pairs and '@' splits each pair, so "2=21@火|22@水,1=" holds
// two children under "2" and none under "1".
constexpr const char* kHeroJson =
    R"({"len":1,"temp0":{"tempName":"Hero","showName":"英雄","isCreatCode":1,"isCreatType":1,"typeName":"job",)"
    R"("typeNum":2,"typeDic":"2=法师,1=战士","isCreatChildType":1,"childTypeName":"sub","childTypeNum":"2,0",)"
    R"("childTypeDic":"2=21@火|22@水,1=","num":2,)"
    R"("tit0":{"titName":"id","showTitName":"编号","type":0,"msg":"","mrValue":"0","isMust":0,"isMore":0,)"
    R"("isKey":1,"biaoName":""},)"
    R"("tit1":{"titName":"name","showTitName":"名称","type":1,"msg":"名字","mrValue":"","isMust":1,"isMore":0,)"
    R"("isKey":0,"biaoName":""}}})";

class TxtMainTest : public tooltest::WorkFolderTest {
protected:
    fs::path file() const { return work / "txtTemp.work"; }
};

// Compares bytes rather than parsed values, so a changed key order, added whitespace or a dropped
// empty field such as "msg":"" fails here.
TEST_F(TxtMainTest, WritesTheExactFileInTheWritersKeyOrder) {
    TxtMain::TEMPJSONLIST = {heroTemplate()};
    ASSERT_TRUE(TxtMain::creatTxt()) << errors();
    EXPECT_EQ(tooltest::readText(file()), kHeroJson);
}

TEST_F(TxtMainTest, FlagsOffOmitTheirMapsAndReadBackEmpty) {
    XMLTempVO vo = heroTemplate();
    // The maps themselves stay filled; only the flags are cleared. Writing therefore drops the
    // entries, and reading back cannot restore them.
    vo.isCreatType = 0;
    vo.isCreatChildType = 0;
    TxtMain::TEMPJSONLIST = {vo};
    ASSERT_TRUE(TxtMain::creatTxt()) << errors();
    const std::string text = tooltest::readText(file());
    EXPECT_EQ(text.find("typeDic"), std::string::npos);
    // Needs its own search: "childTypeDic" has a capital T, so the search for "typeDic" above
    // would not find it.
    EXPECT_EQ(text.find("childTypeDic"), std::string::npos);

    TxtMain::TEMPJSONLIST.clear();
    ASSERT_TRUE(TxtMain::readFile()) << errors();
    ASSERT_EQ(TxtMain::TEMPJSONLIST.size(), 1u);
    EXPECT_TRUE(TxtMain::TEMPJSONLIST[0].typeDic.empty());
    EXPECT_TRUE(TxtMain::TEMPJSONLIST[0].childTypeDic.empty());
}

TEST_F(TxtMainTest, RoundTripKeepsTemplatesAndMapOrder) {
    XMLTempVO second;
    second.tempName = "Item";
    // Quotes and a backslash have to be escaped in the JSON and come back unchanged.
    second.showName = "道具 \"引号\" \\ 反斜杠";
    second.isCreatType = 1;
    second.typeDic["9"] = "z";
    second.typeDic["1"] = "a";
    // An empty value is legal in a map: the entry ends at its '=' and must not be taken for one
    // that lacks the sign.
    second.typeDic["5"] = "";
    // The default value may hold ',' and '|' because it is a JSON string of its own, not part of a
    // flattened map.
    second.titleList.push_back(
        {.titName = "icon", .type = 3, .mrValue = "1,2|3", .biaoName = "Hero", .isMore = 1});
    XMLTempVO third;
    third.tempName = "_empty";
    third.isCreatChildType = 1;
    third.childTypeDic["7"];
    const std::vector<XMLTempVO> written = {heroTemplate(), second, third};
    TxtMain::TEMPJSONLIST = written;
    ASSERT_TRUE(TxtMain::creatTxt()) << errors();

    TxtMain::TEMPJSONLIST.clear();
    ASSERT_TRUE(TxtMain::readFile()) << errors();
    EXPECT_EQ(TxtMain::TEMPJSONLIST, written);
    ASSERT_EQ(TxtMain::TEMPJSONLIST[2].childTypeDic.size(), 1u);
    EXPECT_TRUE(TxtMain::TEMPJSONLIST[2].childTypeDic.begin()->second.empty());
    // "9" was inserted first, while sorting would put "1" in front.
    EXPECT_EQ(TxtMain::TEMPJSONLIST[1].typeDic.begin()->first, "9");
}

TEST_F(TxtMainTest, LenZeroGivesAnEmptyListAndCreatesTheSubfolders) {
    tooltest::writeText(file(), R"({"len":0})");
    ASSERT_TRUE(TxtMain::readFile());
    EXPECT_TRUE(TxtMain::TEMPJSONLIST.empty());
    EXPECT_TRUE(fs::is_directory(work / "xml"));
    EXPECT_TRUE(fs::is_directory(work / "code"));
}

// The two situations have separate log lines: first the work folder itself is absent, then it
// exists without a template file. In the second the xml subfolder is not made either, unlike after
// a successful read.
TEST_F(TxtMainTest, MissingFolderOrFileLeavesTheListEmptyWithItsLogLine) {
    EditorMain::WORKURL = (root / "absent").string();
    TxtMain::readFile();
    EXPECT_TRUE(log->Contains("没有该目录"));

    fs::create_directories(work);
    EditorMain::WORKURL = work.string();
    TxtMain::readFile();
    EXPECT_TRUE(log->Contains("没有创建模板文件"));
    EXPECT_TRUE(TxtMain::TEMPJSONLIST.empty());
    EXPECT_FALSE(fs::exists(work / "xml"));
}

// Each broken file keeps the templates before the fault, names the file and the
// fault, and is never overwritten with the shorter list afterwards.
TEST_F(TxtMainTest, BadFilesStopReadingKeepWhatWasReadAndAreNotOverwritten) {
    TxtMain::TEMPJSONLIST = {heroTemplate()};
    ASSERT_TRUE(TxtMain::creatTxt());
    const std::string good = tooltest::readText(file());
    // Cuts out the "temp0" member with its value and leaves off the last byte, the brace closing
    // the outer object, so the cases below can put it into an object with another "len" or more
    // members.
    const std::string temp0 = good.substr(good.find("\"temp0\""), good.size() - good.find("\"temp0\"") - 1);

    struct Case {
        std::string text;
        size_t kept;
        std::string fault;
        std::string shown; // the scenes' words, after the file's path
    };
    // For the nesting case, the opening {"len": takes 7 bytes and is level 1. The next 255
    // brackets reach level 256 at byte 262, so the bracket at byte 263 is the first one too deep.
    // The patched cases replace by byte count, not by character: "2=法师" is 8 bytes, since each of
    // the two Chinese characters takes 3 in UTF-8.
    const std::vector<Case> cases = {
        {"not json at all", 0, "not valid JSON", "：不是有效的 JSON（第 2 个字节处有语法错误）"},
        {"{\"len\":" + std::string(10'000, '['), 0,
         "not valid JSON (nested deeper than 256 levels at byte 263)",
         "：不是有效的 JSON（第 263 个字节处嵌套太深）"},
        {"[1,2]", 0, "is not an object", "：模板列表 不是对象"},
        {R"({"temp0":{}})", 0, "lacks \"len\"", "：模板列表 缺少“len”"},
        {"{\"len\":3," + temp0 + "}", 1, "lacks \"temp1\"", "：模板列表 缺少“temp1”"},
        {"{\"len\":2," + temp0 + ",\"temp1\":{\"tempName\":\"B\"}}", 1, "temp1 lacks \"showName\"",
         "：条目 temp1 缺少“showName”"},
        {"{\"len\":1,\"temp0\":{\"tempName\":\"Hero\",\"showName\":\"h\",\"isCreatCode\":\"1\"}}", 0,
         "temp0 \"isCreatCode\" is not an integer", "：条目 temp0 的“isCreatCode”不是整数"},
        {std::string(good).replace(good.find("\"num\":2"), 7, "\"num\":3"), 0, "temp0 lacks \"tit2\"",
         "：条目 temp0 缺少“tit2”"},
        {std::string(good).replace(good.find("2=法师"), 8, "2法师"), 0,
         "\"typeDic\" entry \"2法师\" has no '='", "：条目 temp0 的“typeDic”项“2法师”没有“=”"},
        {std::string(good).replace(good.find("2=21@"), 4, "221"), 0,
         "\"childTypeDic\" entry \"221@火|22@水\" has no '='",
         "：条目 temp0 的“childTypeDic”项“221@火|22@水”没有“=”"},
        {std::string(good).replace(good.find("21@火"), 3, "21"), 0,
         "\"childTypeDic\" entry \"21火\" has no '@'", "：条目 temp0 的“childTypeDic”项“21火”没有“@”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tooltest::writeText(file(), c.text);
        // Both must be emptied for each case, or templates and messages of the previous one would
        // count towards this one.
        TxtMain::TEMPJSONLIST.clear();
        log->Clear();
        EXPECT_FALSE(TxtMain::readFile());
        EXPECT_EQ(TxtMain::TEMPJSONLIST.size(), c.kept);
        EXPECT_NE(errors().find(file().string()), std::string::npos) << errors();
        EXPECT_NE(errors().find(c.fault), std::string::npos) << errors();
        EXPECT_FALSE(TxtMain::readComplete());
        // The same text goes straight to the parser with a list of its own, because readFile
        // reports a fault only through its result and the log, while the thrown error also carries
        // the shown wording.
        std::vector<XMLTempVO> read;
        try {
            TxtMain::parseTemplates(c.text, file().string(), read);
            ADD_FAILURE() << "read without a fault";
        } catch (const TableDataError& e) {
            EXPECT_EQ(e.shown(), file().string() + c.shown);
        }

        // For the cases with kept == 1 the list holds a template that could be written, so it is
        // the incomplete read that has to stop the write.
        EXPECT_FALSE(TxtMain::creatTxt());
        EXPECT_EQ(tooltest::readText(file()), c.text);
    }
}

// Names are checked where they become a file or a class, not when the list is read or
// written: one template that generates no code must not lock the others out.
TEST_F(TxtMainTest, NamesThatAreNoIdentifiersAreReadAndWrittenBack) {
    XMLTempVO dashed = heroTemplate();
    dashed.tempName = "hero-card";
    dashed.isCreatCode = 0;
    dashed.titleList[1].titName = "a b";
    XMLTempVO digit = heroTemplate();
    // Begins with a digit outside ASCII, which has to survive the trip as UTF-8 text.
    digit.tempName = "\u0663x";
    TxtMain::TEMPJSONLIST = {heroTemplate(), dashed, digit};
    ASSERT_TRUE(TxtMain::creatTxt()) << errors();
    const std::string text = tooltest::readText(file());
    TxtMain::TEMPJSONLIST.clear();
    ASSERT_TRUE(TxtMain::readFile()) << errors();
    ASSERT_EQ(TxtMain::TEMPJSONLIST.size(), 3u);
    EXPECT_EQ(TxtMain::TEMPJSONLIST[1], dashed);
    EXPECT_EQ(TxtMain::TEMPJSONLIST[2], digit);
    // After a complete read a shorter list is a deliberate edit, so it may replace the file.
    TxtMain::TEMPJSONLIST.erase(TxtMain::TEMPJSONLIST.begin());
    EXPECT_TRUE(TxtMain::creatTxt()) << errors();
    EXPECT_NE(tooltest::readText(file()), text);
}

// Flattened text has no escapes. Written as it stands, "3=a,b" would be read back as the entry
// "3=a" and a second entry "b" without '='. Refusing has to happen before the file is touched, so
// the earlier content is compared too.
TEST_F(TxtMainTest, MapTextWithSeparatorsIsRefused) {
    TxtMain::TEMPJSONLIST = {heroTemplate()};
    ASSERT_TRUE(TxtMain::creatTxt());
    const std::string before = tooltest::readText(file());
    XMLTempVO comma = heroTemplate();
    comma.typeDic["3"] = "a,b";
    XMLTempVO at = heroTemplate();
    at.childTypeDic["1"]["x@y"] = "v";
    for (const XMLTempVO& vo : {comma, at}) {
        TxtMain::TEMPJSONLIST = {vo};
        EXPECT_FALSE(TxtMain::creatTxt());
        EXPECT_EQ(tooltest::readText(file()), before);
    }
}

TEST_F(TxtMainTest, NoWorkFolderMeansNothingIsWritten) {
    EditorMain::WORKURL = "";
    TxtMain::TEMPJSONLIST = {heroTemplate()};
    EXPECT_FALSE(TxtMain::creatTxt());
    EXPECT_NE(errors().find("no work folder chosen"), std::string::npos);
}

// The column is i % 9 and the row i / 9, with columns 140 units apart from x = -560 and rows going
// down from y = 260. For 19 that is column 1, row 2: -560 + 140 = -420 and 260 - 80 = 180.
TEST(TxtMainButtons, NineButtonsPerRowFortyUnitsApart) {
    struct Case {
        int i;
        float x, y;
    };
    for (const auto& c : {Case{0, -560, 260}, Case{8, 560, 260}, Case{9, -560, 220}, Case{19, -420, 180}}) {
        const auto p = TxtMain::btnLocalPosition(c.i);
        EXPECT_EQ(p.x, c.x) << c.i;
        EXPECT_EQ(p.y, c.y) << c.i;
        EXPECT_EQ(p.z, 0) << c.i;
    }
}

TEST_F(TxtMainTest, WorkFolderPreference) {
    // Points the preferences at a file in the temporary folder before anything is deleted or
    // stored, so the user's own settings stay out of it.
    engine::Prefs::SetFile((root / "prefs.json").string());
    engine::Prefs::DeleteAll();
    EditorMain::loadWorkUrl();
    EXPECT_EQ(EditorMain::WORKURL, EditorMain::defaultWorkUrl());
    // Falling back to the default must not store it; only setWorkUrl makes a choice lasting.
    EXPECT_FALSE(engine::Prefs::HasKey("work_url"));

    EditorMain::setWorkUrl("/data/tables");
    // Reloading and clearing WORKURL remove the copies in memory, so the value found next can only
    // have come from the preferences file.
    engine::Prefs::Reload();
    EditorMain::WORKURL.clear();
    EditorMain::loadWorkUrl();
    EXPECT_EQ(EditorMain::WORKURL, "/data/tables");
    EXPECT_TRUE(log->Contains("workUrl:/data/tables"));
}

} // namespace
