/*
 * Checks how a table template becomes a C# class and when saving one is accepted or refused.
 * codeText turns an XMLTempVO into class text; saveTemplate stores the template in txtTemp.work
 * and, when isCreatCode is 1, writes the class into the code folder. The tests compare text, files
 * and log lines, or hand the classes to mcs and mono. TxtMain::TEMPJSONLIST and
 * CreatTemp::TEMPNAME are static state shared with the code under test, so a test that edits a
 * template sets TEMPNAME first and empties it afterwards.
 */
#include "tools/CreatTemp.h"

#include "tests/tools/ToolTestSupport.h"
#include "tools/SetXML.h"
#include "tools/TxtMain.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

// A template that saves without fault, which the refusal tests copy and alter. Type 0 is int and
// type 2 is int[]; isCreatCode 1 makes a save write Hero.cs too.
XMLTempVO hero() {
    XMLTempVO vo;
    vo.tempName = "Hero";
    vo.showName = "英雄";
    vo.isCreatCode = 1;
    vo.titleList.push_back({.titName = "id", .type = 0, .isKey = 1, .msg = "编号"});
    vo.titleList.push_back({.titName = "tags", .type = 2, .msg = "标签"});
    return vo;
}

// Adds nothing to the shared fixture: root, work, log and errors() used below all come from it.
class CreatTempTest : public tooltest::WorkFolderTest {};

// Pins the whole text, indentation included. The display name and the key flag leave no trace in
// the class; a column contributes its type word, its name and its description.
TEST_F(CreatTempTest, HeroClassText) {
    EXPECT_EQ(CreatTemp::codeText(hero()), "namespace HotFix_Kestrel.models.vo\n"
                                           "{\n"
                                           "    public class Hero\n"
                                           "    {\n"
                                           "        public int id;//编号\n"
                                           "        public int[] tags;//标签\n"
                                           "    }\n"
                                           "}\n");
}

// Codes 0 to 5 have a type word. For 7 and -1 codeText still returns text, with the word left out
// ("public v;"), so refusing such codes is the work of saveTemplate and writeCode, not of
// codeText.
TEST_F(CreatTempTest, TypeWords) {
    struct Case {
        int32_t type;
        std::string line;
    };
    for (const auto& c : {Case{0, "        public int v;//d\n"}, Case{1, "        public string v;//d\n"},
                          Case{2, "        public int[] v;//d\n"}, Case{3, "        public int[][] v;//d\n"},
                          Case{4, "        public float v;//d\n"}, Case{5, "        public bool v;//d\n"},
                          Case{7, "        public v;//d\n"}, Case{-1, "        public v;//d\n"}}) {
        XMLTempVO vo;
        vo.tempName = "T";
        vo.titleList.push_back({.titName = "v", .type = c.type, .msg = "d"});
        const std::string text = CreatTemp::codeText(vo);
        // The braces around the line are part of the match, so the class body must hold this one
        // field and nothing else.
        EXPECT_NE(text.find("    {\n" + c.line + "    }\n"), std::string::npos) << c.type << "\n" << text;
    }
}

TEST_F(CreatTempTest, DescriptionsStayInsideTheirComment) {
    XMLTempVO vo = hero();
    // The description tries to end its // comment in three ways: CR LF, a closing brace on a new
    // line, and the bytes E2 80 A8, which are U+2028, a line terminator in C#.
    vo.titleList[0].msg = "first\r\n    }\n    public class Evil {\xE2\x80\xA8";
    const std::string text = CreatTemp::codeText(vo);
    // Eight line feeds are what the unaltered hero text has: two opening lines for the namespace,
    // two for the class, two fields and two closing braces. A ninth would mean the description had
    // broken out of its line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);
    // A space follows "first", so the line break is replaced and the words on either side do not
    // run together.
    EXPECT_NE(text.find("        public int id;//first "), std::string::npos) << text;
}

// The generated classes are real C#: mcs builds them into one library.
TEST_F(CreatTempTest, GeneratedClassesCompileWithMcs) {
    // A class name and a field name in Chinese are legal C# identifiers, so they go through as
    // they are. The descriptions carry a comment mark, quotes and a line feed, all of which must
    // stay harmless to the compiler.
    XMLTempVO all;
    all.tempName = "英雄表";
    all.showName = "英雄表";
    all.isCreatCode = 1;
    // One column for each type code that has a C# type, named f0 to f5.
    for (int32_t type = 0; type <= 5; ++type)
        all.titleList.push_back(
            {.titName = "f" + std::to_string(type), .type = type, .msg = "说明 // \"x\"\nnext"});
    all.titleList.push_back({.titName = "名字", .type = 1});
    ASSERT_TRUE(CreatTemp::saveTemplate(hero(), false)) << errors();
    ASSERT_TRUE(CreatTemp::saveTemplate(all, false)) << errors();
    const std::string dll = (root / "models.dll").string();
    const fs::path out = root / "mcs.txt";
    // The second argument of run is the file for standard input, empty for none, and the third is
    // the file that takes the output, which is printed if the compile fails.
    const int rc =
        tooltest::run({KESTREL_MCS, "-nologo", "-target:library", "-out:" + dll,
                       (work / "code" / "Hero.cs").string(), (work / "code" / "英雄表.cs").string()},
                      "", out.string());
    EXPECT_EQ(rc, 0) << tooltest::readText(out);
    EXPECT_TRUE(fs::exists(dll));
}

// What the check accepts in float and bool cells is what C# reads into the generated
// float and bool fields.
TEST_F(CreatTempTest, FloatAndBoolFieldsTakeTheCellsTheCheckAccepts) {
    // Neither column is marked as key, and the save takes the template all the same.
    XMLTempVO stat;
    stat.tempName = "Stat";
    stat.showName = "属性";
    stat.isCreatCode = 1;
    stat.titleList.push_back({.titName = "speed", .type = kTypeFloat});
    stat.titleList.push_back({.titName = "alive", .type = kTypeBool});
    ASSERT_TRUE(CreatTemp::saveTemplate(stat, false)) << errors();
    const TitleVO speed = stat.titleList[0], alive = stat.titleList[1];
    // 3.4e38 lies just under the largest 32-bit float, about 3.4028e38, so a check that was any
    // looser at the top would let C# read an infinity.
    const std::vector<std::string> floats = {"1.5", "-2", "3e4", ".25", "3.4e38", "-0"};
    std::string cells;
    // Each value must pass the check before it joins the C# array. cells grows to "1.5","-2", and
    // so on; the comma after the last one may stay, since C# allows it before the closing brace.
    for (const std::string& value : floats) {
        ASSERT_EQ(SetXML::valueFault(speed, value), "") << value;
        cells += "\"" + value + "\",";
    }
    for (const char* value : {"true", "false"})
        ASSERT_EQ(SetXML::valueFault(alive, value), "") << value;
    // The program parses with the invariant culture, so that the point in 1.5 is the decimal sign
    // whatever the machine's locale. It writes "ok " per float, or "inf " for one that overflowed,
    // then the bool.
    const fs::path reader = root / "Reader.cs";
    tooltest::writeText(
        reader, "using System.Globalization;\n"
                "using HotFix_Kestrel.models.vo;\n"
                "class Reader {\n"
                "    static void Main() {\n"
                "        var s = new Stat();\n"
                "        foreach (var t in new[] {" +
                    cells +
                    "}) {\n"
                    "            s.speed = float.Parse(t, CultureInfo.InvariantCulture);\n"
                    "            System.Console.Write(float.IsInfinity(s.speed) ? \"inf \" : \"ok \");\n"
                    "        }\n"
                    "        s.alive = bool.Parse(\"true\") && !bool.Parse(\"false\");\n"
                    "        System.Console.Write(s.alive);\n"
                    "    }\n"
                    "}\n");
    const std::string exe = (root / "reader.exe").string();
    const fs::path out = root / "out.txt";
    ASSERT_EQ(tooltest::run({KESTREL_MCS, "-nologo", "-out:" + exe, (work / "code" / "Stat.cs").string(),
                             reader.string()},
                            "", out.string()),
              0)
        << tooltest::readText(out);
    ASSERT_EQ(tooltest::run({"mono", exe}, "", out.string()), 0) << tooltest::readText(out);
    // Six floats give six "ok "; C# writes a true bool as "True", with a capital, although the
    // cell text must be lower case.
    EXPECT_EQ(tooltest::readText(out), "ok ok ok ok ok ok True");
}

// The question before a column change counts the rows of the table file; with no
// file, or a change of neither name nor type, there is none; a file that cannot be read
// is named in the question.
TEST_F(CreatTempTest, AColumnChangeIsAskedAboutByTheRowsItTouches) {
    // The old column has type int[]. The third argument of columnChangeQuestion is the new column,
    // and nullptr stands for deleting it.
    const TitleVO tags = hero().titleList[1];
    TitleVO floats = tags;
    floats.type = 4;
    TitleVO described = tags;
    described.msg = "other";
    EXPECT_EQ(CreatTemp::columnChangeQuestion("Hero", tags, nullptr), "") << "no table file";
    const fs::path table = work / "xml" / "Hero.xml";
    // Two of the three rows have a value under tags, as the empty one of row 2 does not count.
    // Changed to float, "1.5" fits and "1,2" does not, which gives the 2 and the 1 in the
    // question.
    tooltest::writeText(table, "<?xml version=\"1.0\"?>\n<xml>\n<item id=\"1\" tags=\"1,2\"/>\n"
                               "<item id=\"2\" tags=\"\"/>\n<item id=\"3\" tags=\"1.5\"/>\n</xml>\n");
    EXPECT_EQ(CreatTemp::columnChangeQuestion("Hero", tags, &described), "");
    EXPECT_EQ(CreatTemp::columnChangeQuestion("Hero", tags, &floats),
              table.string() +
                  " 中有 2 行在列“tags”有值，类型从 int[] 改为 float 后，其中 1 行的值不符合新类型。修改？");
    // The item is never closed, so the file cannot be parsed and no count is possible. The
    // question must say so instead of claiming that no row is touched.
    tooltest::writeText(table, "<xml><item id=\"1\" tags=\"1\"></xml>");
    const std::string broken = CreatTemp::columnChangeQuestion("Hero", tags, nullptr);
    // Position 0 pins how the message starts. The reason that follows the colon is left open, and
    // the last check pins that it ends by asking whether to delete anyway.
    EXPECT_EQ(broken.find(table.string() + "无法读取，不知道有多少行在列“tags”有值："), 0u) << broken;
    EXPECT_TRUE(broken.ends_with("。仍然删除？")) << broken;
}

TEST_F(CreatTempTest, SavingNewAndChangedTemplates) {
    XMLTempVO plain = hero();
    plain.tempName = "Plain";
    plain.isCreatCode = 0;
    ASSERT_TRUE(CreatTemp::saveTemplate(hero(), false));
    ASSERT_TRUE(CreatTemp::saveTemplate(plain, false));
    EXPECT_TRUE(fs::exists(work / "code" / "Hero.cs"));
    EXPECT_FALSE(fs::exists(work / "code" / "Plain.cs"));

    XMLTempVO changed = hero();
    changed.showName = "英雄们";
    // With true as second argument, saveTemplate replaces the template that TEMPNAME names.
    // Emptying it afterwards keeps the edit from leaking into later tests, as the member is
    // static.
    CreatTemp::TEMPNAME = "Hero";
    ASSERT_TRUE(CreatTemp::saveTemplate(changed, true));
    CreatTemp::TEMPNAME = "";
    // Emptying the list first proves that the two templates come from the file. The changed one
    // keeps its place at index 0 and is not appended behind Plain.
    TxtMain::TEMPJSONLIST.clear();
    ASSERT_TRUE(TxtMain::readFile());
    ASSERT_EQ(TxtMain::TEMPJSONLIST.size(), 2u);
    EXPECT_EQ(TxtMain::TEMPJSONLIST[0], changed);
    EXPECT_EQ(TxtMain::TEMPJSONLIST[1], plain);
}

// Names end up in three places with different rules: the template name in a file name, a column
// name in an XML attribute and in a C# field, and biaoName as the name of another table. A refusal
// must come before the list, the template file or the code folder is touched.
TEST_F(CreatTempTest, TemplatesWithUnsafeNamesAreRefused) {
    ASSERT_TRUE(CreatTemp::saveTemplate(hero(), false));
    const std::string before = tooltest::readText(work / "txtTemp.work");
    XMLTempVO escape = hero();
    escape.tempName = "../../outside";
    XMLTempVO column = hero();
    column.titleList[1].titName = "tags\" onload=\"x";
    XMLTempVO keyword = hero();
    // A well-formed XML name, so the case passes that rule and reaches the one for C#, where
    // __arglist is a reserved word.
    keyword.titleList[1].titName = "__arglist";
    XMLTempVO reference = hero();
    reference.titleList[0].biaoName = "../Other";
    const std::pair<XMLTempVO, std::string> cases[] = {
        {escape, "template name \"../../outside\" cannot be a file name"},
        {column, "column name \"tags\" onload=\"x\" is not a valid XML name"},
        {keyword, "column name \"__arglist\" is not a valid C# identifier"},
        {reference, "refers to \"../Other\", which is not a valid table name"},
    };
    for (const auto& [vo, fault] : cases) {
        SCOPED_TRACE(fault);
        // Starts the log afresh, so that the fault found is the one of this case and not of the
        // one before.
        log->Clear();
        EXPECT_FALSE(CreatTemp::saveTemplate(vo, false));
        EXPECT_NE(errors().find(fault), std::string::npos) << errors();
        EXPECT_EQ(TxtMain::TEMPJSONLIST.size(), 1u);
        EXPECT_EQ(tooltest::readText(work / "txtTemp.work"), before);
    }
    EXPECT_FALSE(fs::exists(root / "outside.cs"));
    // The one entry is the Hero.cs of the first save.
    EXPECT_EQ(std::distance(fs::directory_iterator(work / "code"), fs::directory_iterator()), 1);
}

// What cannot work is refused whatever the names: the template file and the class stay
// as they were.
TEST_F(CreatTempTest, TemplatesThatCannotWorkAreRefused) {
    ASSERT_TRUE(CreatTemp::saveTemplate(hero(), false));
    const std::string before = tooltest::readText(work / "txtTemp.work");
    const std::string code = tooltest::readText(work / "code" / "Hero.cs");
    XMLTempVO typeCode = hero();
    // 6 is the first code past the last one with a type word.
    typeCode.titleList[1].type = 6;
    XMLTempVO typeColumn = hero();
    typeColumn.isCreatType = 1;
    typeColumn.typeName = "job";
    typeColumn.typeNum = 1;
    typeColumn.typeDic["1"] = "战士";
    // "id" is a column, so the rule about the type column is met and the count of 1 without any
    // type value is what gets refused.
    XMLTempVO noTypes = hero();
    noTypes.isCreatType = 1;
    noTypes.typeName = "id";
    noTypes.typeNum = 1;
    XMLTempVO childColumn = hero();
    childColumn.isCreatChildType = 1;
    childColumn.childTypeName = "sub";
    XMLTempVO noChildren = hero();
    noChildren.isCreatChildType = 1;
    noChildren.childTypeName = "tags";
    noChildren.childTypeNum = "0,2";
    // Gives type 1 an entry with no values in it. An entry alone does not count as a child-type
    // value, so "0,2" is still refused.
    noChildren.childTypeDic["1"];
    XMLTempVO noShowName = hero();
    noShowName.showName = "";
    struct Case {
        XMLTempVO vo;
        std::string fault, shown; // the log's words and the template editor's
    };
    const Case cases[] = {
        {typeCode, "template \"Hero\": column \"tags\" has type code 6, which has no C# type",
         "模板“Hero”：列“tags”的类型代码 6 没有对应的 C# 类型"},
        {typeColumn, "template \"Hero\": type column \"job\" (typeName) is no column",
         "模板“Hero”：类型列“job”（typeName）不是模板的列"},
        {noTypes, "template \"Hero\": type count (typeNum) is 1 but no type values are set",
         "模板“Hero”：类型数量（typeNum）是 1，但没有设置类型值"},
        {childColumn, "template \"Hero\": child-type column \"sub\" (childTypeName) is no column",
         "模板“Hero”：子类型列“sub”（childTypeName）不是模板的列"},
        {noChildren,
         "template \"Hero\": child-type counts (childTypeNum) are \"0,2\" but no child-type values are set",
         "模板“Hero”：子类型数量（childTypeNum）是“0,2”，但没有设置子类型值"},
        {noShowName, "template \"Hero\": the display name (showName) is empty",
         "模板“Hero”：显示名（showName）是空的"},
    };
    // The cases are edits of Hero, not additions, so the name being in the list already is no
    // fault and the intended one is reached.
    CreatTemp::TEMPNAME = "Hero";
    for (const auto& [vo, fault, shown] : cases) {
        SCOPED_TRACE(fault);
        log->Clear();
        EXPECT_FALSE(CreatTemp::saveTemplate(vo, true));
        // Equality, not a search: one refusal logs one line and no second fault. lastRefusal
        // carries the same fault in the editor's language.
        EXPECT_EQ(errors(), "template not saved: " + fault + "\n");
        EXPECT_EQ(CreatTemp::lastRefusal, "模板未保存：" + shown);
        EXPECT_EQ(TxtMain::TEMPJSONLIST.front(), hero());
        EXPECT_EQ(tooltest::readText(work / "txtTemp.work"), before);
        EXPECT_EQ(tooltest::readText(work / "code" / "Hero.cs"), code);
    }
    CreatTemp::TEMPNAME = "";
    // Nor is a class with a field of no type written from the command line's path.
    log->Clear();
    // writeCode checks the type code by itself, because this path does not pass through
    // saveTemplate. The Hero.cs on disk has the same name and must not be overwritten.
    EXPECT_FALSE(CreatTemp::writeCode(typeCode));
    EXPECT_EQ(tooltest::readText(work / "code" / "Hero.cs"), code);
}

// Every template the demo work folder and these suites hold generates a class mcs builds.
TEST_F(CreatTempTest, EveryTemplateOfTheDemoAndTheSuitesCompiles) {
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    // An assertion, since building a path from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    const fs::path demo = fs::path(source) / "apps/kestrel-tools/demo-work/txtTemp.work";
    std::vector<XMLTempVO> templates;
    TxtMain::parseTemplates(tooltest::readText(demo), demo.string(), templates);
    // Without this, a demo file that gave no templates would let the test pass with hero alone.
    ASSERT_FALSE(templates.empty());
    templates.push_back(hero());
    std::vector<std::string> args = {KESTREL_MCS, "-nologo", "-target:library",
                                     "-out:" + (root / "all.dll").string()};
    // Taken by value, as the loop turns isCreatCode on to get a class even from templates that do
    // not ask for one.
    for (XMLTempVO vo : templates) {
        SCOPED_TRACE(vo.tempName);
        vo.isCreatCode = 1;
        ASSERT_TRUE(CreatTemp::saveTemplate(vo, false)) << errors();
        // All classes go into one mcs call, so two templates with the same name would also fail
        // the build.
        args.push_back(CreatTemp::codePath(vo));
    }
    const fs::path out = root / "mcs.txt";
    EXPECT_EQ(tooltest::run(args, "", out.string()), 0) << tooltest::readText(out);
}

} // namespace
