/*
 * Exercises path settings, preferences kept on disk, the clipboard and the wording of file errors.
 * Paths and Prefs are reached through static calls, so their state is shared by the whole process;
 * the fixture points them at a temporary folder before each test body and resets the paths
 * afterwards. The preference tests then work on prefs.json in that folder, calling Reload to take
 * in what the file holds and reading failures from the captured log. The error-text test stands
 * apart and needs no engine.
 */
#include "TestEngine.h"

#include "engine/core/Clipboard.h"
#include "engine/core/ErrorText.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace engine;
using engine::testing::EngineTest;

namespace {

class FilesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Paths::Configure({dir.path().string(), (dir / "packaged").string(), (dir / "data").string()});
        Prefs::SetFile("");
    }
    void TearDown() override {
        // The path settings outlive the fixture object, so without this reset a later test would
        // inherit paths into this test's folder.
        Paths::Configure({});
        EngineTest::TearDown();
    }
    kestrel::test::TempDir dir{"kestrel-files"};
};

TEST_F(FilesTest, PathsFollowTheirSettings) {
    EXPECT_EQ(Paths::PersistentDataPath(), dir.path().string());
    EXPECT_EQ(Paths::PackagedPath(), (dir / "packaged").string());
    EXPECT_EQ(Paths::DataPath(), (dir / "data").string());
}

TEST_F(FilesTest, PrefsPersistTypedValues) {
    Prefs::SetString("work_url", "/home/策划/表");
    Prefs::SetInt("count", 7);
    Prefs::SetFloat("volume", 0.5f);
    // No save is requested first, so the checks below pass only if the setters' values survive a
    // reload without one.
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("work_url"), "/home/策划/表");
    EXPECT_EQ(Prefs::GetInt("count"), 7);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(Prefs::GetInt("work_url", -1), -1) << "a text is not an integer";
    EXPECT_TRUE(Prefs::HasKey("count"));
    Prefs::DeleteKey("count");
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("count"));
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json"));
}

TEST_F(FilesTest, CorruptPrefsFileStartsEmptyWithAnError) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Reload opens it.
    std::ofstream(dir / "prefs.json") << "{not json";
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("work_url", "none"), "none");
    // An assertion rather than an expectation, because the next line indexes the first entry.
    ASSERT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log->Texts(LogLevel::Error)[0].find("prefs.json"), std::string::npos);
}

// One member nested 10,000 deep: refused on load (the next save would have overflowed
// writing it), and the file is kept aside rather than written over.
TEST_F(FilesTest, DeeplyNestedPrefsAreRefusedAndTheFileIsKept) {
    const std::string text =
        R"({"work_url":"/x","deep":)" + std::string(10000, '[') + std::string(10000, ']') + "}";
    std::ofstream(dir / "prefs.json") << text;
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("work_url", "none"), "none");
    const auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The text before the first bracket is 24 bytes, so the 256th bracket is the 280th byte; with
    // the outer object as level one, it opens level 257.
    EXPECT_EQ(errors[0], fmt::format("{0}: preferences can't be read (nested deeper than 256 levels at byte "
                                     "280); starting empty, the file is kept as {0}.unreadable",
                                     (dir / "prefs.json").string()));
    // Preferences must stay usable after the refusal: a new value survives a reload while the
    // set-aside copy still matches the original byte for byte.
    Prefs::SetString("work_url", "/y");
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("work_url"), "/y");
    std::ifstream kept(dir / "prefs.json.unreadable", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
}

TEST_F(FilesTest, ClipboardCarriesText) {
    Clipboard::SetText("复制的文字");
    EXPECT_EQ(Clipboard::GetText(), "复制的文字");
}

} // namespace

// Why a file operation failed, in the editors' language: the common reasons by name,
// whatever category the code comes in; any other by its number.
TEST(FileErrorReasonTest, CommonReasonsAreNamedOthersNumbered) {
    const std::vector<std::pair<int, std::string>> cases = {
        {ENOENT, "不存在"},   {EACCES, "没有权限"},
        {EPERM, "没有权限"},  {EISDIR, "是一个文件夹"},
        {ENOSPC, "磁盘已满"}, {EROFS, "在只读的文件系统上"},
        {EEXIST, "已存在"},   {ENAMETOOLONG, "路径太长"},
        {EIO, "读写出错"},    {EXDEV, "系统错误 " + std::to_string(EXDEV)},
    };
    for (const auto& [code, reason] : cases) {
        EXPECT_EQ(engine::FileErrorReason(code), reason) << code;
        EXPECT_EQ(engine::FileErrorReason(std::error_code(code, std::system_category())), reason) << code;
    }
    std::error_code ec;
    // /proc/self/status is a regular file on Linux, so creating a folder beneath it fails with
    // ENOTDIR, giving a code produced by the filesystem library itself.
    std::filesystem::create_directories("/proc/self/status/below", ec);
    EXPECT_EQ(engine::FileErrorReason(ec), "路径中有一段不是文件夹") << ec.message();
}
