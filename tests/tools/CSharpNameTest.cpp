// Names the table tools accept as C# identifiers, proved against the real compiler:
// every accepted name compiles as a field, every refused one (and the templates the
// class generation refuses) fails in mcs. Then the XML reader's refusals of what a
// conforming reader refuses, with the file and line.
#include "tools/CSharpName.h"
#include "tools/CreatTemp.h"
#include "tools/TableDataError.h"
#include "tools/XMLTable.h"

#include "tests/tools/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

class CSharpNameTest : public tooltest::WorkFolderTest {
protected:
    // Runs mcs over files; returns its exit status, the output in `output`.
    int compile(const std::vector<std::string>& files, std::string& output) {
        std::vector<std::string> argv = {KESTREL_MCS, "-nologo", "-target:library",
                                         "-out:" + (root / "names.dll").string()};
        argv.insert(argv.end(), files.begin(), files.end());
        const fs::path out = root / "mcs.txt";
        const int rc = kestrel::test::RunProgram(argv, {.out = kestrel::test::Output::File,
                                                        .err = kestrel::test::Output::SameAsOut,
                                                        .outFile = out.string()});
        output = tooltest::readText(out);
        return rc;
    }
    std::string classFile(const std::string& name, const std::string& text) {
        const std::string path = (root / (name + ".cs")).string();
        tooltest::writeText(path, text);
        return path;
    }
};

XMLTempVO withColumns(const std::string& name, std::initializer_list<std::string> columns) {
    XMLTempVO vo;
    vo.tempName = name;
    vo.isCreatCode = 1;
    for (const auto& c : columns)
        vo.titleList.push_back({.titName = c, .type = 0});
    return vo;
}

// Accepted: letters of every letter class, digits, connectors and combining marks after
// the first letter, contextual keywords.
const std::vector<std::string> kAccepted = {"_x",
                                            "Hero2",
                                            "英雄表",
                                            "x\u0663",
                                            "\u01C5x" /* Lt */,
                                            "\u02B0a" /* Lm */,
                                            "\u216B" /* Nl */,
                                            "a\u0301" /* Mn */,
                                            "a\u203Fb" /* Pc */,
                                            "x\u0903" /* Mc */,
                                            "\u3005a",
                                            "__a",
                                            "var",
                                            "async",
                                            "value",
                                            "classes"};

// Refused, and mcs refuses them too.
const std::vector<std::string> kRefusedByTheCompiler = {"1abc",       "\u0663x" /* Arabic-Indic three */,
                                                        "class",      "__arglist",
                                                        "__makeref",  "__reftype",
                                                        "__refvalue", "a b",
                                                        "x-y",        "\u0301a" /* a mark first */,
                                                        "\u20ACx",    "a.b"};

TEST_F(CSharpNameTest, AcceptedNamesCompileAndRefusedOnesDoNot) {
    std::string fields;
    for (const auto& name : kAccepted) {
        EXPECT_TRUE(CSharpName::IsIdentifier(name)) << name;
        fields += fmt::format("    public int {};\n", name);
    }
    std::string output;
    EXPECT_EQ(compile({classFile("Accepted", "public class Accepted {\n" + fields + "}\n")}, output), 0)
        << output;

    std::vector<std::string> files;
    for (size_t i = 0; i < kRefusedByTheCompiler.size(); ++i) {
        const std::string& name = kRefusedByTheCompiler[i];
        EXPECT_FALSE(CSharpName::IsIdentifier(name)) << name;
        files.push_back(classFile(fmt::format("Refused{}", i),
                                  fmt::format("public class Refused{} {{ public int {}; }}\n", i, name)));
    }
    // What validateNames refuses beyond single names: two columns of one name, a column
    // named as its class.
    const XMLTempVO twice = withColumns("Twice", {"id", "level", "id"});
    const XMLTempVO own = withColumns("Own", {"id", "Own"});
    for (const XMLTempVO* vo : {&twice, &own}) {
        EXPECT_THROW(vo->validateNames(), TableDataError) << vo->tempName;
        files.push_back(classFile(vo->tempName, CreatTemp::codeText(*vo)));
    }
    EXPECT_NE(compile(files, output), 0);
    for (const auto& file : files)
        EXPECT_NE(output.find(fs::path(file).filename().string() + "("), std::string::npos)
            << file << " compiled:\n"
            << output;
}

TEST(CSharpNameRules, RefusedWithoutAskingTheCompiler) {
    // mcs would take these; they are refused all the same (see IsIdentifier).
    for (const std::string name :
         {"", "a\u200Db" /* Cf */, "\U00010400x" /* beyond U+FFFF */, "@Hero", "a\xff", "\xc0\x80"})
        EXPECT_FALSE(CSharpName::IsIdentifier(name)) << name;
    for (const std::string name : {"id", "名字", "a-b", "a.b", "x\u0663"})
        EXPECT_TRUE(CSharpName::IsXmlName(name)) << name;
    for (const std::string name : {"", "1a", "a b", "a:b", "-a", "a\"b", "a=b"})
        EXPECT_FALSE(CSharpName::IsXmlName(name)) << name;
    for (const std::string name : {"Hero", "hero-card", "英雄 卡", "\u0663x"})
        EXPECT_TRUE(CSharpName::IsFileName(name)) << name;
    for (const std::string name : {"", ".", "..", "a/b", "a\\b", "a:b", "a\nb", "a\xff"})
        EXPECT_FALSE(CSharpName::IsFileName(name)) << name;
}

TEST_F(CSharpNameTest, TheXmlReaderRefusesWhatAConformingReaderRefuses) {
    const std::string path = (root / "Hero.xml").string();
    struct Case {
        std::string text;
        std::string fault; // the whole message after the path
        std::string shown; // the scenes' words after the path
    };
    const std::vector<Case> refused = {
        {"<xml>\n<item a=\"x<y\"/>\n</xml>",
         ":2: not well-formed XML (raw '<' in an attribute value; write it as &lt;)",
         " 第 2 行不是格式正确的 XML（属性值里有“<”，请写成 &lt;）"},
        {"<xml>\n\n<item a='&nbsp;'/>\n</xml>", ":3: not well-formed XML (undefined entity &nbsp;)",
         " 第 3 行不是格式正确的 XML（未定义的实体 &nbsp;）"},
        {"<xml>&copy;</xml>", ":1: not well-formed XML (undefined entity &copy;)",
         " 第 1 行不是格式正确的 XML（未定义的实体 &copy;）"},
        {"<xml>\n<item a=\"R&D\"/></xml>",
         ":2: not well-formed XML ('&' that starts no reference; write it as &amp;)",
         " 第 2 行不是格式正确的 XML（“&”不是引用的开头，请写成 &amp;）"},
        {"<xml><item a=\"&#0;\"/></xml>", ":1: not well-formed XML (&#0; is not a character XML allows)",
         " 第 1 行不是格式正确的 XML（&#0; 不是 XML 允许的字符）"},
        {"<xml><item a=\"&#xD800;\"/></xml>",
         ":1: not well-formed XML (&#xD800; is not a character XML allows)",
         " 第 1 行不是格式正确的 XML（&#xD800; 不是 XML 允许的字符）"},
        {"<xml>\n<item a=\"1\">\n</xml>",
         ":3: not well-formed XML (an end tag that does not match its start tag at byte 21)",
         " 第 3 行不是格式正确的 XML（第 21 个字节处结束标签与开始标签不一致）"},
        {"<xml/>\n<xml/>", ":2: not well-formed XML (more than one root element)",
         " 第 2 行不是格式正确的 XML（有多个根元素）"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        tooltest::writeText(path, c.text);
        try {
            XMLTable::readAttributes(path);
            ADD_FAILURE() << "read";
        } catch (const TableDataError& e) {
            EXPECT_EQ(std::string(e.what()), path + c.fault);
            EXPECT_EQ(e.shown(), path + c.shown);
        }
    }
    // What a conforming reader takes: the five entities, character references, markup
    // characters inside comments, CDATA and the document type declaration.
    tooltest::writeText(path,
                        "<?xml version=\"1.0\"?>\n<!DOCTYPE xml [<!ATTLIST item a CDATA \"<&x;>\">]>\n"
                        "<!-- a < b & c -->\n<xml><![CDATA[<&>]]>"
                        "<item a=\"&lt;&amp;&gt;&quot;&apos;&#65;&#x4E2D;\" b='say \"hi\" &gt; 1'/></xml>");
    const auto rows = XMLTable::readAttributes(path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Get("a", ""), "<&>\"'A中");
    EXPECT_EQ(rows[0].Get("b", ""), "say \"hi\" > 1");
}

} // namespace
