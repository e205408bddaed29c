// kestrel-patchd on 127.0.0.1 (patch list by version, archive names kept inside its
// folder, reports, error answers) and `kestrel-pack patch`, which makes the archives.
#include "tests/launcher/LauncherFixture.h"

#include "engine/net/WebRequest.h"
#include "launcher/update/PatchArchive.h"
#include "tests/support/ChildProcess.h"

namespace launcher::testing {
namespace {

class PatchServerTest : public LauncherTest {
protected:
    std::shared_ptr<engine::WebRequest> Fetch(std::shared_ptr<engine::WebRequest> request) {
        request->Send();
        Pump([&] { return request->IsDone(); }, 10);
        return request;
    }
    std::string List(const std::string& query) {
        return Fetch(engine::WebRequest::Get(server->BaseUrl() + "/ch/1111/patches" + query))->Text();
    }
};

TEST_F(PatchServerTest, ListsEveryNewerPatchOldestFirst) {
    const std::string a = AddPatch("p105.zip", "1.0.5", {{"a", "1"}});
    AddPatch("p1010.zip", "1.0.10", {{"a", "3"}});
    AddPatch("p109.zip", "1.0.9", {{"a", "2"}});
    MakeZip(root / "server" / "noversion.zip", {{"a", "x"}}); // not a patch: no version.json
    WriteAll(root / "server" / "notes.txt", "not an archive");
    const std::string base = server->BaseUrl() + "/files/";
    EXPECT_EQ(
        List("?version=1.0.4&apkver=1.0.0"),
        fmt::format(
            R"({{"code":0,"desc":"","data":[{{"version":"1.0.5","url":"{0}p105.zip","file":"p105.zip","size":{1}}},)"
            R"({{"version":"1.0.9","url":"{0}p109.zip","file":"p109.zip","size":{2}}},)"
            R"({{"version":"1.0.10","url":"{0}p1010.zip","file":"p1010.zip","size":{3}}}]}})",
            base, a.size(), fs::file_size(root / "server" / "p109.zip"),
            fs::file_size(root / "server" / "p1010.zip")));
    EXPECT_EQ(
        List("?version=1.0.9&apkver=1.0.0"),
        fmt::format(
            R"({{"code":0,"desc":"","data":[{{"version":"1.0.10","url":"{0}p1010.zip","file":"p1010.zip","size":{1}}}]}})",
            base, fs::file_size(root / "server" / "p1010.zip")));
    EXPECT_EQ(List("?version=1.0.10&apkver=1.0.0"), R"({"code":0,"desc":"","data":[]})");

    server->SetFaults({.code = 3, .desc = "版本过旧"});
    EXPECT_EQ(List("?version=1.0.4&apkver=1.0.0"), R"({"code":3,"desc":"版本过旧","data":[]})");
}

TEST_F(PatchServerTest, ArchivesStayInsideTheFolderAndRangesAreChecked) {
    WriteAll(root / "secret.zip", "outside");
    const std::string archive = AddPatch("p.zip", "1.0.5", {{"a", "1"}});
    for (const char* name : {"..%2Fsecret.zip", "../secret.zip", "sub/../../secret.zip", "missing.zip"}) {
        SCOPED_TRACE(name);
        auto r = Fetch(engine::WebRequest::Get(server->BaseUrl() + "/files/" + name));
        EXPECT_EQ(r->ResponseCode(), 404);
    }
    auto beyond = engine::WebRequest::Get(server->BaseUrl() + "/files/p.zip");
    beyond->SetRequestHeader("Range", fmt::format("bytes={}-", archive.size()));
    EXPECT_EQ(Fetch(beyond)->ResponseCode(), 416);
    auto tail = engine::WebRequest::Get(server->BaseUrl() + "/files/p.zip");
    tail->SetRequestHeader("Range", "bytes=10-");
    Fetch(tail);
    EXPECT_EQ(tail->ResponseCode(), 206);
    EXPECT_EQ(tail->Text(), archive.substr(10));
}

TEST_F(PatchServerTest, ReportsAreKeptAsJsonLinesAndBadOnesRefused) {
    const fs::path file = root / "reports.jsonl";
    server = std::make_unique<kestrel::patchd::PatchServer>(kestrel::patchd::PatchServerOptions{
        .root = (root / "server").string(), .reportsFile = file.string()});
    server->Start();
    const std::string url = server->BaseUrl() + "/ch/1111/patches";
    auto ok =
        Fetch(engine::WebRequest::Post(url, R"({"url":"u","size":2000000.0,"cost":4})", "application/json"));
    EXPECT_EQ(ok->ResponseCode(), 200);
    // Cut short, and nested past what is ever copied or written back safely.
    for (const std::string& text : {std::string(R"({"url":)"), R"({"url":)" + std::string(10'000, '[')}) {
        auto bad = Fetch(engine::WebRequest::Post(url, text, "application/json"));
        EXPECT_EQ(bad->ResponseCode(), 400) << text.substr(0, 16);
    }
    EXPECT_EQ(server->Reports(), std::vector<std::string>{R"({"url":"u","size":2000000.0,"cost":4})"});
    EXPECT_EQ(ReadAll(file), "{\"url\":\"u\",\"size\":2000000.0,\"cost\":4}\n");
}

int RunPack(const std::vector<std::string>& args) {
    std::vector<std::string> all{KESTREL_PACK_BIN, "patch"};
    all.insert(all.end(), args.begin(), args.end());
    return kestrel::test::RunProgram(all);
}

TEST_F(PatchServerTest, PackMakesAnArchiveTheServerListsAndTheClientCanApply) {
    const fs::path folder = root / "patch-src";
    WriteAll(folder / "version.json", R"({"version":"1.0.5"})");
    WriteAll(folder / "bundles" / "ui.ab", "bundle bytes");
    WriteAll(folder / "HotFix_Kestrel.dll", "MZ");
    ASSERT_EQ(RunPack({folder.string(), (root / "server" / "p105.zip").string()}), 0);
    EXPECT_TRUE(List("?version=1.0.4&apkver=1.0.0").find(R"("version":"1.0.5")") != std::string::npos);
    const std::string error = CoolFramework::PatchArchive::Extract((root / "server" / "p105.zip").string(),
                                                                   (root / "out").string());
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadAll(root / "out" / "bundles" / "ui.ab"), "bundle bytes");
    EXPECT_EQ(ReadAll(root / "out" / "version.json"), R"({"version":"1.0.5"})");

    // A folder without a usable version.json makes no archive.
    const fs::path bad = root / "bad-src";
    WriteAll(bad / "a.txt", "x");
    EXPECT_EQ(RunPack({bad.string(), (root / "bad.zip").string()}), 1);
    WriteAll(bad / "version.json", R"({"version":"1.0"})");
    EXPECT_EQ(RunPack({bad.string(), (root / "bad.zip").string()}), 1);
    EXPECT_FALSE(fs::exists(root / "bad.zip"));
}

} // namespace
} // namespace launcher::testing
