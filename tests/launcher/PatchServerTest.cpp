// kestrel-patchd on 127.0.0.1 (patch list by version with the deltas from it, archive
// names kept inside its folder, reports, error answers) and `kestrel-pack patch`, which
// makes the archives.
#include "tests/launcher/LauncherFixture.h"

#include "engine/net/WebRequest.h"
#include "launcher/update/PatchArchive.h"
#include "launcher/update/PatchFileList.h"
#include "launcher/update/PatchSignature.h"
#include "tests/support/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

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
    // Restarts the server with options on the same folder; its refusals go to refusals.
    void Restart(kestrel::patchd::PatchServerOptions options) {
        options.root = (root / "server").string();
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            refusals.push_back(line);
        };
        server = std::make_unique<kestrel::patchd::PatchServer>(std::move(options));
        server->Start();
    }
    std::vector<std::string> Refusals() {
        std::lock_guard lock(logMutex);
        return refusals;
    }
    int Post(const std::string& body) {
        return Fetch(
                   engine::WebRequest::Post(server->BaseUrl() + "/ch/1111/patches", body, "application/json"))
            ->ResponseCode();
    }

    std::mutex logMutex;
    std::vector<std::string> refusals;
};

TEST_F(PatchServerTest, ListsEveryNewerPatchOldestFirst) {
    const std::string a = AddPatch("p105.zip", "1.0.5", {{"a", "1"}});
    // Added out of order on purpose: as text "1.0.10" sorts before "1.0.5", and by number it comes
    // last.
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
    // The version asked with is itself left out: only strictly newer patches are listed.
    EXPECT_EQ(
        List("?version=1.0.9&apkver=1.0.0"),
        fmt::format(
            R"({{"code":0,"desc":"","data":[{{"version":"1.0.10","url":"{0}p1010.zip","file":"p1010.zip","size":{1}}}]}})",
            base, fs::file_size(root / "server" / "p1010.zip")));
    // Having nothing newer is not an error: the code stays 0 and the list is empty.
    EXPECT_EQ(List("?version=1.0.10&apkver=1.0.0"), R"({"code":0,"desc":"","data":[]})");

    // Three patches are newer than 1.0.4, yet a non-zero code must come with an empty list.
    server->SetFaults({.code = 3, .desc = "版本过旧"});
    EXPECT_EQ(List("?version=1.0.4&apkver=1.0.0"), R"({"code":3,"desc":"版本过旧","data":[]})");
}

TEST_F(PatchServerTest, ArchivesStayInsideTheFolderAndRangesAreChecked) {
    // A real file right beside the served folder, so a 404 below means the path was refused and
    // not merely that nothing was there.
    WriteAll(root / "secret.zip", "outside");
    const std::string archive = AddPatch("p.zip", "1.0.5", {{"a", "1"}});
    // The separator once encoded, once plain and once behind a subfolder; the last name simply
    // does not exist and gets the same answer.
    for (const char* name : {"..%2Fsecret.zip", "../secret.zip", "sub/../../secret.zip", "missing.zip"}) {
        SCOPED_TRACE(name);
        auto r = Fetch(engine::WebRequest::Get(server->BaseUrl() + "/files/" + name));
        EXPECT_EQ(r->ResponseCode(), 404);
    }
    auto beyond = engine::WebRequest::Get(server->BaseUrl() + "/files/p.zip");
    // The first offset past the end: the last byte of n is n-1, so a range from n on holds nothing
    // and is answered with 416.
    beyond->SetRequestHeader("Range", fmt::format("bytes={}-", archive.size()));
    EXPECT_EQ(Fetch(beyond)->ResponseCode(), 416);
    auto tail = engine::WebRequest::Get(server->BaseUrl() + "/files/p.zip");
    tail->SetRequestHeader("Range", "bytes=10-");
    Fetch(tail);
    EXPECT_EQ(tail->ResponseCode(), 206);
    // A partial answer has to start at exactly byte 10, as the launcher writes it behind what it
    // already has.
    EXPECT_EQ(tail->Text(), archive.substr(10));
}

// A symlink of the root is followed only while it stays inside: one to an archive beside
// it is served, one (or a chain) that leaves the root is neither listed nor served.
TEST_F(PatchServerTest, SymlinksThatLeaveTheRootAreNeitherListedNorServed) {
    Restart({});
    const std::string archive = AddPatch("p.zip", "1.0.5", {{"a", "1"}});
    MakeZip(root / "outside" / "secret.zip", {{"version.json", R"({"version":"1.0.9"})"}, {"a", "secret"}});
    const fs::path dir = root / "server";
    fs::create_symlink("p.zip", dir / "latest.zip");
    fs::create_symlink(root / "outside" / "secret.zip", dir / "escape.zip");
    fs::create_symlink("../outside/secret.zip", dir / "relative.zip");
    fs::create_symlink("relative.zip", dir / "chain.zip");
    fs::create_symlink("/etc/passwd", dir / "passwd");
    fs::create_symlink(root / "outside", dir / "folder");

    const std::string list = List("?version=1.0.0&apkver=1.0.0");
    EXPECT_EQ(list.find("1.0.9"), std::string::npos) << list;
    EXPECT_NE(list.find(R"("file":"latest.zip")"), std::string::npos) << list;

    auto inside = Fetch(engine::WebRequest::Get(server->BaseUrl() + "/files/latest.zip"));
    EXPECT_EQ(inside->ResponseCode(), 200);
    EXPECT_EQ(inside->Text(), archive);
    const struct {
        const char* name;
        bool logged;
    } cases[] = {{"escape.zip", true}, {"relative.zip", true}, {"chain.zip", true},
                 {"passwd", true},     {"folder", false},      {"folder%2Fsecret.zip", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool head : {false, true}) {
            const std::string url = server->BaseUrl() + "/files/" + c.name;
            auto r = Fetch(head ? engine::WebRequest::Head(url) : engine::WebRequest::Get(url));
            EXPECT_EQ(r->ResponseCode(), 404);
            EXPECT_EQ(r->Text().find("secret"), std::string::npos);
        }
        const std::vector<std::string> log = Refusals();
        const auto seen = std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(std::string("refused /files/") + c.name + ": it resolves to ") !=
                       std::string::npos &&
                   line.find("outside the root") != std::string::npos;
        });
        EXPECT_EQ(seen, c.logged ? 2 : 0);
    }
}

// One report is at most maxReportBytes (64 KiB unless set); a larger one answers 413 and
// is not kept, and the connection still carries the answer to the client.
TEST_F(PatchServerTest, AReportOverItsSizeLimitIsRefusedWith413) {
    const fs::path file = root / "reports.jsonl";
    Restart({.reportsFile = file.string()});
    auto report = [](size_t bytes) { // a JSON object of exactly bytes bytes
        return R"({"log":")" + std::string(bytes - 10, 'x') + R"("})";
    };
    ASSERT_EQ(report(64 * 1024).size(), 64u * 1024);
    EXPECT_EQ(Post(report(64 * 1024)), 200);
    EXPECT_EQ(Post(report(64 * 1024 + 1)), 413);
    EXPECT_EQ(Post(report(3 << 20)), 413);
    EXPECT_EQ(server->Reports(), std::vector<std::string>{report(64 * 1024)});
    EXPECT_EQ(ReadAll(file), report(64 * 1024) + "\n");
    const std::vector<std::string> log = Refusals();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "kestrel-patchd: refused POST /ch/1111/patches: body over 65536 bytes");

    Restart({.reportsFile = file.string(), .maxReportBytes = 16});
    EXPECT_EQ(Post(R"({"a":1})"), 200);
    EXPECT_EQ(Post(R"({"a":"0123456789"})"), 413);
}

// The reports file grows to maxReportsBytes and no further, counting what an earlier run
// left in it; past the cap a report answers 507, is logged and the file is unchanged.
TEST_F(PatchServerTest, TheReportsFileStopsGrowingAtItsCap) {
    const fs::path file = root / "reports.jsonl";
    const std::string line = R"({"n":1})"; // 8 bytes with its newline
    WriteAll(file, line + "\n");
    Restart({.reportsFile = file.string(), .maxReportsBytes = 24});
    EXPECT_EQ(Post(line), 200);
    EXPECT_EQ(Post(line), 200);
    EXPECT_EQ(Post(line), 507);
    EXPECT_EQ(ReadAll(file), line + "\n" + line + "\n" + line + "\n");
    EXPECT_EQ(server->Reports().size(), 2u);
    EXPECT_EQ(Refusals(), std::vector<std::string>{"kestrel-patchd: refused a report: the stored reports (" +
                                                   file.string() + ") reached 24 bytes"});

    // Without a file the reports kept in memory have the same cap.
    Restart({.maxReportsBytes = 16});
    EXPECT_EQ(Post(line), 200);
    EXPECT_EQ(Post(line), 200);
    EXPECT_EQ(Post(line), 507);
    EXPECT_EQ(server->Reports().size(), 2u);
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

// A delta archive: version.json of the version it leads to, and delta.json naming both.
void AddDelta(const fs::path& dir, const std::string& name, const std::string& from, const std::string& to,
              const std::string& version = "") {
    MakeZip(dir / name,
            {{"version.json", fmt::format(R"({{"version":"{}"}})", version.empty() ? to : version)},
             {"delta.json", fmt::format(R"({{"from":"{}","to":"{}","files":[]}})", from, to)},
             {"payload", name}});
}

// A delta is listed beside the patch it leads to, only in the list of a client at its
// "from" version, and never as a patch of its own; the Part's four members are as before.
TEST_F(PatchServerTest, ListsADeltaBesideThePatchFromTheClientsVersion) {
    const fs::path dir = root / "server";
    AddPatch("p101.zip", "1.0.1", {{"a", "1"}});
    AddPatch("p102.zip", "1.0.2", {{"a", "2"}});
    AddDelta(dir, "d100-101.zip", "1.0.0", "1.0.1");
    AddDelta(dir, "d101-102.zip", "1.0.1", "1.0.2");
    AddDelta(dir, "d100-102.zip", "1.0.0", "1.0.2");
    AddDelta(dir, "d100-102-larger.zip", "1.0.0", "1.0.2");
    fs::resize_file(dir / "d100-102-larger.zip", fs::file_size(dir / "d100-102-larger.zip") + 100);
    AddDelta(dir, "d099-101.zip", "0.9.9", "1.0.1", "1.0.2"); // leads elsewhere than it says
    AddDelta(dir, "bad-from.zip", "1.0", "1.0.1");
    const std::string base = server->BaseUrl() + "/files/";
    auto patch = [&](const std::string& version, const std::string& file, const char* delta = nullptr,
                     const char* from = nullptr) {
        nlohmann::ordered_json e{
            {"version", version}, {"url", base + file}, {"file", file}, {"size", fs::file_size(dir / file)}};
        if (delta)
            e["delta"] = {
                {"url", base + delta}, {"file", delta}, {"size", fs::file_size(dir / delta)}, {"from", from}};
        return e;
    };
    const struct {
        const char* version;
        std::vector<nlohmann::ordered_json> data;
    } cases[] = {
        {"1.0.0",
         {patch("1.0.1", "p101.zip", "d100-101.zip", "1.0.0"),
          patch("1.0.2", "p102.zip", "d100-102.zip", "1.0.0")}},
        {"1.0.1", {patch("1.0.2", "p102.zip", "d101-102.zip", "1.0.1")}},
        {"1.0.2", {}},
        {"0.9.9", {patch("1.0.1", "p101.zip"), patch("1.0.2", "p102.zip")}},
        {"1.0", {patch("1.0.1", "p101.zip"), patch("1.0.2", "p102.zip")}},
        // Once a crash of the server: a field too long to be a number is no version.
        {"99999999999999999999.0.0", {patch("1.0.1", "p101.zip"), patch("1.0.2", "p102.zip")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const nlohmann::ordered_json expected{{"code", 0}, {"desc", ""}, {"data", c.data}};
        EXPECT_EQ(List(fmt::format("?version={}&apkver=1.0.0", c.version)), expected.dump());
    }
}

// A client that reads only the four members goes from 1.0.0 to 1.0.2 as it always did.
TEST_F(PatchServerTest, AClientThatKnowsNothingOfDeltasUpdatesAsBefore) {
    SetLocalVersion("1.0.0");
    AddPatch("p101.zip", "1.0.1", {{"a.txt", "one"}});
    AddPatch("p102.zip", "1.0.2", {{"a.txt", "two"}});
    AddDelta(root / "server", "d100-101.zip", "1.0.0", "1.0.1");
    AddDelta(root / "server", "d101-102.zip", "1.0.1", "1.0.2");
    ASSERT_NE(List("?version=1.0.0&apkver=1.0.0").find(R"("delta":{)"), std::string::npos);
    server->ClearRequests();
    StartMain();
    ASSERT_TRUE(PumpUntilLog("资源加载完成，进入游戏！"));
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.2"})");
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "two");
    EXPECT_EQ(ListQueries(),
              (std::vector<std::string>{"?version=1.0.0&apkver=1.0.0", "?version=1.0.1&apkver=1.0.0",
                                        "?version=1.0.2&apkver=1.0.0"}));
}

// Runs the real packer as a child process and returns its exit code; the arguments are the source
// folder and the archive to write.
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
    // Writes straight into the folder of the running server, which has to list the new archive
    // without a restart.
    ASSERT_EQ(RunPack({folder.string(), (root / "server" / "p105.zip").string()}), 0);
    EXPECT_TRUE(List("?version=1.0.4&apkver=1.0.0").find(R"("version":"1.0.5")") != std::string::npos);
    // Unpacks with the launcher's own code into a folder of its own, so packer and client are
    // checked against each other.
    const std::string error = CoolFramework::PatchArchive::Extract((root / "server" / "p105.zip").string(),
                                                                   (root / "out").string());
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadAll(root / "out" / "bundles" / "ui.ab"), "bundle bytes");
    EXPECT_EQ(ReadAll(root / "out" / "version.json"), R"({"version":"1.0.5"})");

    // A folder without a usable version.json makes no archive.
    const fs::path bad = root / "bad-src";
    WriteAll(bad / "a.txt", "x");
    // First the version file is missing altogether; in the second run it exists, but "1.0" has two
    // numbers where three are needed.
    EXPECT_EQ(RunPack({bad.string(), (root / "bad.zip").string()}), 1);
    WriteAll(bad / "version.json", R"({"version":"1.0"})");
    EXPECT_EQ(RunPack({bad.string(), (root / "bad.zip").string()}), 1);
    // A refused run must not leave an archive behind, not even an incomplete one.
    EXPECT_FALSE(fs::exists(root / "bad.zip"));
}

// With --sign the archive carries the publisher's list of its files' digests; the
// unpack checks it against the key and keeps it in the root with the files.
TEST_F(PatchServerTest, PackSignsTheFileListAndTheUnpackKeepsIt) {
    namespace PS = CoolFramework::PatchSignature;
    namespace FL = CoolFramework::PatchFileList;
    const fs::path folder = root / "patch-src";
    WriteAll(folder / "version.json", R"({"version":"1.0.5"})");
    WriteAll(folder / "bundles" / "ui.ab", "bundle bytes");
    WriteAll(folder / "HotFix_Kestrel.dll", "MZ");
    const PS::KeyPair key = PS::WriteKeyPair((root / "demo.key").string(), (root / "demo.pub").string());
    const std::string zip = (root / "server" / "p105.zip").string();
    ASSERT_EQ(RunPack({folder.string(), zip, "--sign", (root / "demo.key").string()}), 0);
    PS::Verify(key.publicKey, "1.0.5", zip, ReadAll(zip + ".sig"));

    ASSERT_EQ(CoolFramework::PatchArchive::Extract(zip, (root / "out").string(), "", key.publicKey), "");
    const std::string text = ReadAll(root / "out" / FL::KeptListName("1.0.5"));
    const FL::FileList list =
        FL::Verify(key.publicKey, text, ReadAll(root / "out" / FL::KeptSignatureName("1.0.5")));
    EXPECT_EQ(list.version, "1.0.5");
    EXPECT_EQ(list.files, (std::map<std::string, std::string>{
                              {"HotFix_Kestrel.dll", PS::Digest("MZ", 2)},
                              {"bundles/ui.ab", PS::Digest("bundle bytes", 12)},
                              {"version.json", PS::Digest(R"({"version":"1.0.5"})", 19)}}));
    EXPECT_EQ(FL::SignedDigest((root / "out").string(), key.publicKey, "HotFix_Kestrel.dll"),
              PS::Digest("MZ", 2));
    EXPECT_FALSE(fs::exists(root / "out" / FL::kListEntry));
    EXPECT_FALSE(fs::exists(root / "out" / FL::kSignatureEntry));
    // Another key's client refuses it before anything moves.
    EXPECT_NE(CoolFramework::PatchArchive::Extract(zip, (root / "other").string(), "",
                                                   PS::GenerateKeyPair().publicKey)
                  .find("the file list of version 1.0.5 is not signed by this key"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(root / "other" / "version.json"));

    // Names the unpack keeps for itself are not packed.
    WriteAll(folder / ".kpatch-lists" / "1.0.9.json", "{}");
    EXPECT_EQ(RunPack({folder.string(), zip, "--sign", (root / "demo.key").string()}), 1);
}

} // namespace
} // namespace launcher::testing
