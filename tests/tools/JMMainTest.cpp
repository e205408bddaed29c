/*
 * Checks the packing of XML tables into one C# model file, where an entry holds a table's text as
 * gzip data in base64. The string tests cover the packing functions alone; the fixture then runs a
 * JMMain component in an engine with a manual clock. loadStart begins the work, each stepped frame
 * packs one source, and the model file is written after the last. The results are read from index,
 * isDone, isFailed and okText, from the log and from the file.
 */
#include "tools/JMMain.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/TableDataError.h"

#include <gtest/gtest.h>

#include <random>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

// The text before the first entry. Together with kTail it is the whole file for an empty
// dictionary, so the tests can compare the file exactly.
const char* kHead =
    "using System.Collections.Generic;\n"
    "using HotFixMVCS;\n"
    "namespace HotFix_Kestrel.models\n"
    "{\n"
    "    public class XMLDataModel : MVCSModel\n"
    "    {\n"
    "        public static string NAME = \"XMLDataModel\";\n"
    "        public Dictionary<string, string> xmlDataDic = new Dictionary<string, string>()\n"
    "        {\n";
const char* kTail = "        };\n"
                    "    }\n"
                    " }\n";

// The fixed seed makes the bytes the same on each run, and the C++ standard fixes the sequence of
// mt19937. The cast keeps the low eight bits of a number.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Empty text is a special case: it packs to nothing at all, not to the gzip form of an empty
// input.
TEST(JMMainStrings, EmptyInputGivesEmptyTextBothWays) {
    EXPECT_EQ(JMMain::GZipCompressString(""), "");
    EXPECT_EQ(JMMain::GZipDecompressString(""), "");
    EXPECT_EQ(JMMain::GetStringByString(""), "");
}

TEST(JMMainStrings, DecompressingTheCompressionGivesTheTextBack) {
    // The length 10 is given for "nul\0inside" because the constructor would otherwise stop at the
    // zero byte. The random bytes stand for data that gzip cannot shrink.
    for (const std::string& text :
         {std::string("a"), std::string("<xml>\n<item id=\"1\"/>\n</xml>\n"), std::string("中文 配置表 ✓"),
          std::string("nul\0inside", 10), std::string(5000, 'x'), randomBytes(100000, 1)}) {
        const std::string packed = JMMain::GZipCompressString(text);
        // The packed text sits inside a C# string literal on one line, where a line break would
        // end the literal.
        EXPECT_EQ(packed.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(JMMain::GZipDecompressString(packed), text);
        EXPECT_EQ(JMMain::GetStringByString(packed), text);
    }
}

TEST(JMMainStrings, BrokenPackedTextIsReported) {
    const std::string packed = JMMain::GZipCompressString(std::string(3000, 'q'));
    // The last case is cut to a multiple of four characters, so it is still well-formed base64 and
    // the fault lies in the shortened gzip data. A length of 60, for instance, gives 30, then 7,
    // then 28.
    for (const std::string& bad :
         {std::string("!!!not base64!!!"), std::string("aGVsbG8="), // "hello", no gzip
          packed.substr(0, packed.size() / 2 / 4 * 4)}) {
        EXPECT_THROW(JMMain::GZipDecompressString(bad), TableDataError) << bad;
    }
}

class JMMainTest : public tooltest::WorkFolderTest {
protected:
    void SetUp() override {
        // The base class comes first, because root and work, used below, belong to it.
        WorkFolderTest::SetUp();
        clock = std::make_shared<engine::ManualClock>();
        eng = std::make_unique<engine::Engine>(engine::EngineConfig{.clock = clock});
        jm = engine::GameObject::Create("JMMain")->AddComponent<JMMain>();
        // Points the output into the test's folder before anything can be packed.
        jm->modelPath = (root / "models" / "XMLDataModle.cs").string();
        fs::create_directories(root / "models");
    }
    void TearDown() override {
        // The engine goes before the base class tears down its part. jm is a plain pointer that
        // the fixture does not own, so it must not be used after this.
        eng.reset();
        WorkFolderTest::TearDown();
    }
    fs::path table(const std::string& name, const std::string& text) {
        const fs::path p = work / "xml" / (name + ".xml");
        tooltest::writeText(p, text);
        return p;
    }

    std::shared_ptr<engine::ManualClock> clock;
    std::unique_ptr<engine::Engine> eng;
    JMMain* jm = nullptr;
};

// With nothing to pack, loadStart finishes within the call; no frame is stepped here.
TEST_F(JMMainTest, PackingWithNoSourcesWritesAnEmptyDictionary) {
    jm->loadStart();
    EXPECT_TRUE(jm->isDone);
    EXPECT_EQ(jm->okText, "OK!");
    EXPECT_TRUE(jm->okShown);
    EXPECT_EQ(tooltest::readText(jm->modelPath), std::string(kHead) + kTail);
}

TEST_F(JMMainTest, PacksOneSourcePerFrameIntoTheExactModelFile) {
    const std::string hero = "<xml>\n<item id=\"1\" name=\"英雄\"/>\n</xml>\n";
    const std::string item = "<xml>\n</xml>\n";
    jm->jmVOList = {{table("Hero", hero).string(), "Hero"},
                    {table("Item", item).string(), "Item"},
                    {table("Hero2", "replaced").string(), "Hero"}};
    std::vector<std::string> progress;
    // Joins position, name and raw size, so "1Item13" is the second source, Item, with 13 bytes: 6
    // for the opening tag line and 7 for the closing one. The packed size is ignored.
    jm->onPacked = [&](size_t i, const JMVO& s, size_t raw, size_t) {
        progress.push_back(std::to_string(i) + s.name + std::to_string(raw));
    };
    jm->loadStart();
    // Starting packs nothing yet; the first source waits for the first frame.
    EXPECT_EQ(jm->index, 0u);
    eng->StepFrames(1);
    EXPECT_EQ(jm->index, 1u);
    EXPECT_FALSE(jm->isDone);
    // The last source and the writing of the file fall into the same frame, since three frames are
    // enough for isDone.
    eng->StepFrames(2);
    EXPECT_EQ(jm->index, 3u);
    ASSERT_TRUE(jm->isDone) << errors();
    EXPECT_EQ(progress,
              (std::vector<std::string>{"0Hero" + std::to_string(hero.size()), "1Item13", "2Hero8"}));

    // The later source of a name replaces the earlier; the name keeps one line.
    EXPECT_EQ(tooltest::readText(jm->modelPath), std::string(kHead) + "            {\"Hero\",\"" +
                                                     JMMain::GZipCompressString("replaced") + "\"},\n" +
                                                     "            {\"Item\",\"" +
                                                     JMMain::GZipCompressString(item) + "\"},\n" + kTail);
    EXPECT_EQ(JMMain::GZipDecompressString(jm->xmlDic.Get("Item", "")), item);
}

TEST_F(JMMainTest, AnUnreadableSourceStopsThePackingAndWritesNothing) {
    tooltest::writeText(jm->modelPath, "previous model\n");
    jm->jmVOList = {{table("Hero", "<xml/>").string(), "Hero"},
                    {(work / "xml" / "Gone.xml").string(), "Gone"}};
    jm->loadStart();
    // More frames than there are sources, to show that the packing stays stopped. index remains 1,
    // as the source that failed is not counted.
    eng->StepFrames(5);
    EXPECT_TRUE(jm->isFailed);
    EXPECT_FALSE(jm->isDone);
    EXPECT_EQ(jm->index, 1u);
    EXPECT_NE(errors().find((work / "xml" / "Gone.xml").string()), std::string::npos) << errors();
    // The earlier model survives because nothing is written until all sources are read.
    EXPECT_EQ(tooltest::readText(jm->modelPath), "previous model\n");
    EXPECT_EQ(jm->okText, "");
}

// The system's base64 and gzip tools read our entries, and we read theirs.
TEST_F(JMMainTest, EntriesSpeakStandardBase64AndGzip) {
    const std::string text = "<xml>\n<item id=\"1\" name=\"中文\"/>\n</xml>\n" + std::string(2000, 'z');
    const fs::path packed = root / "packed.txt", gz = root / "packed.gz", plain = root / "plain.txt";
    tooltest::writeText(packed, JMMain::GZipCompressString(text));
    ASSERT_EQ(tooltest::run({"base64", "-d"}, packed.string(), gz.string()), 0);
    ASSERT_EQ(tooltest::run({"gzip", "-d", "-c"}, gz.string(), plain.string()), 0);
    EXPECT_EQ(tooltest::readText(plain), text);

    // gzip -6 output (with a file name in its header), two members joined.
    const fs::path src = root / "src.txt", theirs = root / "theirs.gz", theirs64 = root / "theirs.txt";
    tooltest::writeText(src, text);
    ASSERT_EQ(tooltest::run({"gzip", "-6", "-c", src.string()}, "", theirs.string()), 0);
    const std::string member = tooltest::readText(theirs);
    // The gzip format allows several members in a row, and a reader must return their texts
    // joined, hence text + text.
    tooltest::writeText(theirs, member + member);
    // -w0 keeps base64 from wrapping its output into lines.
    ASSERT_EQ(tooltest::run({"base64", "-w0"}, theirs.string(), theirs64.string()), 0);
    EXPECT_EQ(JMMain::GZipDecompressString(tooltest::readText(theirs64)), text + text);
}

// The model file is real C# against the hot-fix project's model base class.
TEST_F(JMMainTest, ModelFileCompilesWithMcsAndKeepsOddNamesIntact) {
    // The second name holds quotes, a backslash, a line feed and U+2028. Written raw, they would
    // end the C# literal or its line.
    jm->jmVOList = {{table("Hero", "<xml/>").string(), "Hero"},
                    {table("Odd", "x").string(), "odd \"name\" \\ \n\xE2\x80\xA8"}};
    jm->loadStart();
    eng->StepFrames(3);
    ASSERT_TRUE(jm->isDone) << errors();
    EXPECT_NE(tooltest::readText(jm->modelPath).find("            {\"odd \\\"name\\\" \\\\ \\n\\u2028\",\""),
              std::string::npos);

    const fs::path base = root / "MVCSModel.cs", out = root / "mcs.txt";
    tooltest::writeText(base, "namespace HotFixMVCS { public class MVCSModel {} }\n");
    const std::string dll = (root / "model.dll").string();
    EXPECT_EQ(tooltest::run(
                  {KESTREL_MCS, "-nologo", "-target:library", "-out:" + dll, base.string(), jm->modelPath},
                  "", out.string()),
              0)
        << tooltest::readText(out);
}

TEST_F(JMMainTest, TheButtonPointsAtTheEditorMenu) {
    // A frame passes first, to show that the message comes from the button and not from the
    // component starting up.
    eng->StepFrames(1);
    EXPECT_FALSE(jm->okShown);
    jm->jmBtnHandler();
    EXPECT_TRUE(jm->okShown);
    EXPECT_EQ(jm->okText, "请使用 editor中的 【配置文件相关/配置文件更新】");
}

} // namespace
