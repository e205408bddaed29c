// CoolTool: file reads and writes, MD5, the tree copy and the download helpers (local
// files and the patch server on 127.0.0.1). Main's copies and screen are in MainTest.
#include "tests/launcher/LauncherFixture.h"

#include "launcher/update/CoolTool.h"

namespace launcher::testing {
namespace {

using CoolFramework::CoolTool;

// Runs the file helpers on real files below the fixture's root, and the download helpers on local
// paths as well as HTTP addresses. Downloads that finish later need a behaviour to run on, so an
// empty one is added to a game object and the test pumps frames until a callback has reported.
// Failures take different forms: reads and writes throw, the MD5 helper returns an empty string
// and logs, and downloads pass a flag or return no value.
struct Host : engine::Behaviour {};

TEST_F(LauncherTest, FileReadWriteAndMd5) {
    const fs::path f = root / "f.txt";
    CoolTool::WriteFile("a much longer first text", f.string());
    // The second write must cut the file down: without truncation the 5 new bytes would sit on the
    // first 24 and read back as "shorth longer first text".
    CoolTool::WriteFile("short", f.string());
    EXPECT_EQ(CoolTool::ReadFile(f.string()), "short");
    CoolTool::WriteFile("", f.string());
    EXPECT_EQ(fs::file_size(f), 0u);
    EXPECT_EQ(CoolTool::GetLocalFileMD5(f.string()), "d41d8cd98f00b204e9800998ecf8427e");
    // The three bytes EF BB BF are a UTF-8 byte order mark; ReadFileUTF8 drops them, so the text
    // starts at the brace and can go to a JSON parser.
    WriteAll(root / "bom.txt", "\xEF\xBB\xBF{\"version\":\"1.0.1\"}");
    EXPECT_EQ(CoolTool::ReadFileUTF8((root / "bom.txt").string(), CoolFramework::TextEncoding::UTF8),
              "{\"version\":\"1.0.1\"}");
    EXPECT_THROW(CoolTool::ReadFile((root / "none.txt").string()), CoolFramework::FileNotFoundError);
    EXPECT_THROW(CoolTool::WriteFile("x", (root / "no-dir" / "f.txt").string()), std::runtime_error);
    EXPECT_EQ(CoolTool::GetLocalFileMD5((root / "none.txt").string()), "");
    EXPECT_TRUE(log->Contains("文件：" + (root / "none.txt").string() + "的md5生成失败"));
}

TEST_F(LauncherTest, CopyAllFileReplacesExistingFiles) {
    WriteAll(root / "src" / "a.txt", "new");
    WriteAll(root / "src" / "sub" / "b.txt", "b");
    // dst holds a.txt but no sub directory, so the copy has to overwrite one file and create the
    // directory for the other.
    WriteAll(root / "dst" / "a.txt", "old");
    CoolTool::CopyAllFile((root / "src").string(), (root / "dst").string());
    EXPECT_EQ(ReadAll(root / "dst" / "a.txt"), "new");
    EXPECT_EQ(ReadAll(root / "dst" / "sub" / "b.txt"), "b");
    EXPECT_TRUE(log->Contains("拷贝" + (root / "src" / "a.txt").string()));
}

TEST_F(LauncherTest, DownLoadFileCallsBackOnceAndReplacesOnlyOnSuccess) {
    WriteAll(root / "target.bin", "keep me");
    WriteAll(root / "source.bin", "downloaded");
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    // Gathers the flag of each callback in order. Comparing the whole list after the first
    // download also shows that its callback ran once.
    std::vector<bool> ends;
    host->StartTask(CoolTool::DownLoadFile((root / "missing.bin").string(), (root / "target.bin").string(),
                                           [&](bool failed) { ends.push_back(failed); }, nullptr));
    ASSERT_TRUE(Pump([&] { return !ends.empty(); }, 10));
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(ReadAll(root / "target.bin"), "keep me");
    host->StartTask(CoolTool::DownLoadFile((root / "source.bin").string(), (root / "target.bin").string(),
                                           [&](bool failed) { ends.push_back(failed); }, nullptr));
    ASSERT_TRUE(Pump([&] { return ends.size() == 2; }, 10));
    EXPECT_EQ(ends[1], false);
    EXPECT_EQ(ReadAll(root / "target.bin"), "downloaded");

    std::vector<uint8_t> body;
    bool failed = false;
    // The callback pushes to ends last, so body and failed are already set when the pump sees the
    // third entry.
    host->StartTask(CoolTool::GetUrlFile(
        fmt::format("http://127.0.0.1:{}/files/none.zip", server->Port()),
        [&](const std::vector<uint8_t>& b, bool f) { body = b, failed = f, ends.push_back(f); }));
    ASSERT_TRUE(Pump([&] { return ends.size() == 3; }, 10));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(log->Contains(fmt::format(
        "HTTP/1.1 404 Not Found ,无法获取的文件路径：http://127.0.0.1:{}/files/none.zip", server->Port())));
    // This overload returns the bytes directly, with no task or pumping.
    const auto blocking = CoolTool::GetUrlFile((root / "source.bin").string());
    ASSERT_TRUE(blocking.has_value());
    EXPECT_EQ(std::string(blocking->begin(), blocking->end()), "downloaded");
    EXPECT_FALSE(CoolTool::GetUrlFile(fmt::format("http://127.0.0.1:{}/files/none.zip", server->Port())));
}

} // namespace
} // namespace launcher::testing
