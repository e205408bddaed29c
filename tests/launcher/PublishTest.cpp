// `kestrel-pack publish` and the README's nginx site on 127.0.0.1: every version a client
// can send gets, through nginx, the answer kestrel-patchd gives it live; the client updates
// through nginx alone (archives, deltas, signatures, ranged resumes); bad invocations leave what
// was there.
#include "tests/launcher/LauncherFixture.h"

#include "apps/kestrel-patchd/PatchReleases.h"
#include "launcher/update/PatchSignature.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/NginxProcess.h"

#include <nlohmann/json.hpp>

#include <set>

namespace launcher::testing {
namespace {

namespace PS = CoolFramework::PatchSignature;
using CoolFramework::HotLoadManager;

const char* kHandOver = "资源加载完成，进入游戏！";

// The nginx site of the README's static-tree section, verbatim but for where it listens
// and the tree it serves.
std::string ReadmeSite(const fs::path& tree, int port) {
    const char* source = std::getenv("KESTREL_SOURCE_DIR"); // set by CTest
    if (!source)
        throw std::runtime_error("KESTREL_SOURCE_DIR is not set");
    const std::string readme = ReadAll(fs::path(source) / "README.md");
    const auto section = readme.find("## A static patch tree");
    const auto open = readme.find("```nginx\n", section);
    const auto close = readme.find("\n```", open + 1);
    if (section == std::string::npos || open == std::string::npos || close == std::string::npos)
        throw std::runtime_error("README.md has no nginx site under \"A static patch tree\"");
    std::string site = readme.substr(open + 9, close - open - 9);
    auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = site.find(from);
        if (at == std::string::npos || site.find(from, at + 1) != std::string::npos)
            throw std::runtime_error("the README's nginx site does not hold \"" + from + "\" once");
        site.replace(at, from.size(), to);
    };
    replace("listen 80;", fmt::format("listen 127.0.0.1:{};", port));
    replace("root /srv/kestrel-patches;", "root " + tree.string() + ";");
    return site;
}

// A delta archive: version.json of the version it leads to, and delta.json naming both.
void AddDelta(const fs::path& dir, const std::string& name, const std::string& from, const std::string& to) {
    MakeZip(dir / name, {{"version.json", fmt::format(R"({{"version":"{}"}})", to)},
                         {"delta.json", fmt::format(R"({{"from":"{}","to":"{}","files":[]}})", from, to)},
                         {"payload", name}});
}

std::set<std::string> FileNames(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

class PublishTest : public LauncherTest {
protected:
    fs::path Releases() const { return root / "server"; }

    // Runs kestrel-pack publish; its exit code, standard error in err.
    int Publish(const std::vector<std::string>& args) {
        std::vector<std::string> all{KESTREL_PACK_BIN, "publish"};
        all.insert(all.end(), args.begin(), args.end());
        const fs::path errFile = root / "publish-err.txt";
        const int code = kestrel::test::RunProgram(all, {.out = kestrel::test::Output::Null,
                                                         .err = kestrel::test::Output::File,
                                                         .errFile = errFile.string()});
        err = ReadAll(errFile);
        return code;
    }
    int Publish(const fs::path& out, const std::string& url) {
        return Publish({Releases().string(), out.string(), "--public-url", url});
    }

    std::shared_ptr<engine::WebRequest> Fetch(std::shared_ptr<engine::WebRequest> request) {
        request->Send();
        Pump([&] { return request->IsDone(); }, 10);
        return request;
    }
    std::string Get(const std::string& url) { return Fetch(engine::WebRequest::Get(url))->Text(); }

    // Publishes the releases into dir/tree and starts nginx on it with the README's site.
    std::unique_ptr<kestrel::test::NginxProcess> ServeTree(const fs::path& dir, std::string& url) {
        const int port = kestrel::test::FreeLoopbackPort();
        url = fmt::format("http://127.0.0.1:{}", port);
        EXPECT_EQ(Publish(dir / "tree", url), 0) << err;
        auto nginx = std::make_unique<kestrel::test::NginxProcess>(
            dir / "nginx", kestrel::test::NginxSite{.http = ReadmeSite(dir / "tree", port)});
        EXPECT_TRUE(nginx->Ready()) << nginx->Error();
        return nginx;
    }

    std::string err;
};

// A list as the client keeps it: only the patches newer than its version, when it has one.
nlohmann::json Kept(const std::string& reply, const std::string& version) {
    nlohmann::json j = nlohmann::json::parse(reply);
    kestrel::patchd::Version parsed{};
    if (!kestrel::patchd::ParseVersion(version, parsed))
        return j;
    nlohmann::json newer = nlohmann::json::array();
    for (const auto& d : j["data"])
        if (HotLoadManager::IsLoadHot(d["version"].get<std::string>(), version))
            newer.push_back(d);
    j["data"] = newer;
    return j;
}

TEST_F(PublishTest, TheTreeAnswersEveryVersionAsThePatchServerDoes) {
    AddPatch("p101.zip", "1.0.1", {{"a.txt", "one"}});
    AddPatch("p102.zip", "1.0.2", {{"a.txt", "two"}});
    AddPatch("p110.zip", "1.1.0", {{"a.txt", "three"}});
    AddDelta(Releases(), "d100-101.zip", "1.0.0", "1.0.1");
    AddDelta(Releases(), "d101-102.zip", "1.0.1", "1.0.2");
    AddDelta(Releases(), "d100-110.zip", "1.0.0", "1.1.0");
    for (const char* sig : {"p101.zip.sig", "p102.zip.sig", "d101-102.zip.sig"})
        WriteAll(Releases() / sig, std::string("signature of ") + sig);
    WriteAll(Releases() / "notes.txt", "not published");
    WriteAll(Releases() / "broken.zip", "not a zip");

    std::string url;
    auto nginx = ServeTree(root / "site", url);
    ASSERT_TRUE(nginx->Ready());
    EXPECT_NE(err.find("kestrel-pack publish: skipped broken.zip: not a zip archive"), std::string::npos)
        << err;
    const fs::path tree = root / "site" / "tree";
    EXPECT_EQ(FileNames(tree / "files"),
              (std::set<std::string>{"p101.zip", "p101.zip.sig", "p102.zip", "p102.zip.sig", "p110.zip",
                                     "d100-101.zip", "d101-102.zip", "d101-102.zip.sig", "d100-110.zip"}));
    for (const std::string& name : FileNames(tree / "files"))
        EXPECT_EQ(ReadAll(tree / "files" / name), ReadAll(Releases() / name)) << name;
    EXPECT_EQ(FileNames(tree / "lists"), (std::set<std::string>{"1.0.0.json", "1.0.1.json", "1.0.2.json",
                                                                "1.1.0.json", "default.json"}));

    // The live server on the same folder, naming the same address for the archives.
    server = std::make_unique<kestrel::patchd::PatchServer>(
        kestrel::patchd::PatchServerOptions{.root = Releases().string(), .publicUrl = url});
    server->Start();
    const struct {
        const char* version;
        bool ownList; // published: byte for byte the live answer
    } versions[] = {
        {"1.0.0", true},  {"1.0.1", true},  {"1.0.2", true},          {"1.1.0", true},
        {"0.9.0", false}, {"1.0.5", false}, {"2.0.0", false}, // no list of their own: as the client keeps it
        {"x", true},      {"", true},       {"../lists/1.0.1", true}, {"1.0.1/../../../../etc/passwd", true},
    };
    for (const auto& v : versions)
        for (const char* channel : {"/ch/1111/patches", "/ch/2/patches"})
            for (const char* apkver : {"1.0.0", "v2.3.1D"}) {
                const std::string query = fmt::format("?version={}&apkver={}", v.version, apkver);
                SCOPED_TRACE(channel + query);
                const std::string live = Get(server->BaseUrl() + channel + query);
                const std::string published = Get(url + channel + query);
                ASSERT_EQ(live.rfind(R"({"code":0,)", 0), 0u) << live;
                if (v.ownList)
                    EXPECT_EQ(published, live);
                else
                    EXPECT_EQ(Kept(published, v.version), Kept(live, v.version));
            }
    // Deltas are named where the live server names them.
    EXPECT_NE(
        ReadAll(tree / "lists" / "1.0.1.json").find(R"("delta":{"url":")" + url + "/files/d101-102.zip\""),
        std::string::npos);

    // nginx answers the client's HEAD and ranged GET of an archive itself.
    const std::string archive = ReadAll(Releases() / "p102.zip");
    auto head = Fetch(engine::WebRequest::Head(url + "/files/p102.zip"));
    EXPECT_EQ(head->ResponseCode(), 200);
    EXPECT_EQ(head->GetResponseHeader("Content-Length").value_or(""), std::to_string(archive.size()));
    auto tail = engine::WebRequest::Get(url + "/files/p102.zip");
    tail->SetRequestHeader("Range", "bytes=100-");
    Fetch(tail);
    EXPECT_EQ(tail->ResponseCode(), 206);
    EXPECT_EQ(tail->Text(), archive.substr(100));

    auto report = Fetch(engine::WebRequest::Post(url + "/ch/1111/patches",
                                                 R"({"url":"u","size":1.0,"cost":0})", "application/json"));
    EXPECT_EQ(report->ResponseCode(), 200);
    EXPECT_EQ(report->Text(), R"({"code":0,"desc":""})");
}

TEST_F(PublishTest, BadInvocationsWriteNothingAndLoseNothing) {
    AddPatch("p101.zip", "1.0.1", {{"a.txt", "one"}});
    WriteAll(root / "full" / "keep.txt", "an earlier tree");
    fs::create_directories(root / "empty");
    const std::string url = "https://patches.example";
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{Releases().string(), (root / "full").string(), "--public-url", url},
         "exists and is not an empty folder; publish into a new one"},
        {{(root / "missing").string(), (root / "new").string(), "--public-url", url}, "is not a folder"},
        {{Releases().string(), (root / "new").string(), "--public-url", "ftp://patches.example"},
         "--public-url ftp://patches.example is not an http or https address"},
        {{Releases().string(), (root / "new").string()}, "usage: kestrel-pack publish"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_NE(Publish(c.args), 0);
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
    EXPECT_EQ(FileNames(root / "full"), std::set<std::string>{"keep.txt"});
    EXPECT_EQ(ReadAll(root / "full" / "keep.txt"), "an earlier tree");
    EXPECT_FALSE(fs::exists(root / "new"));
    // An empty folder is a new one, named with or without its trailing slash; nothing is
    // left beside it.
    EXPECT_EQ(Publish(root / "empty", url), 0) << err;
    EXPECT_TRUE(fs::exists(root / "empty" / "files" / "p101.zip"));
    EXPECT_EQ(Publish({Releases().string(), (root / "slash").string() + "/", "--public-url", url}), 0) << err;
    EXPECT_EQ(FileNames(root / "slash"), (std::set<std::string>{"files", "lists"}));
    for (const auto& e : fs::directory_iterator(root.path()))
        EXPECT_EQ(e.path().filename().string().find(".publishing-"), std::string::npos) << e.path();
}

// The client against nginx alone, with the README's site on a published tree. Each case
// prepares the releases folder and the client's folder, then the client updates until
// nothing newer is listed.
TEST_F(PublishTest, TheClientUpdatesThroughNginxWithTheReadmeSite) {
    const PS::KeyPair key = PS::GenerateKeyPair();
    auto sign = [&](const std::string& name, const std::string& version) {
        WriteAll(Releases() / (name + ".sig"),
                 PS::Sign(key.privatePem, version, (Releases() / name).string()));
    };
    listSigner = key.privatePem; // the full patches carry their signed file lists too
    const std::string p101 = AddPatch("p101.zip", "1.0.1", {{"a.txt", "one"}, {"b.txt", "b"}});
    const std::string p102 =
        AddPatch("p102.zip", "1.0.2", {{"a.txt", "two"}, {HotLoadManager::dllName, "dll 2"}});
    sign("p101.zip", "1.0.1");
    sign("p102.zip", "1.0.2");
    // The delta from 1.0.1 to 1.0.2, made and signed by kestrel-pack as a publisher would.
    WriteAll(root / "v101" / "version.json", R"({"version":"1.0.1"})");
    WriteAll(root / "v101" / "a.txt", "one");
    WriteAll(root / "v101" / "b.txt", "b");
    fs::copy(root / "v101", root / "v102", fs::copy_options::recursive);
    WriteAll(root / "v102" / "version.json", R"({"version":"1.0.2"})");
    WriteAll(root / "v102" / "a.txt", "two");
    WriteAll(root / "v102" / HotLoadManager::dllName, "dll 2");
    WriteAll(root / "publisher.pem", key.privatePem);
    ASSERT_EQ(kestrel::test::RunProgram({KESTREL_PACK_BIN, "delta", (root / "v101").string(),
                                         (root / "v102").string(), (Releases() / "d102.zip").string(),
                                         "--sign", (root / "publisher.pem").string()},
                                        {.out = kestrel::test::Output::Null}),
              0);
    struct Case {
        const char* what;
        const char* from;
        std::function<void()> prepare; // after the client's folder is set up
        std::vector<std::string> applied;
        bool byDelta; // 1.0.2 arrives as the delta from 1.0.1
    };
    const Case cases[] = {
        {"two signed patches from 1.0.0, the second as its delta", "1.0.0", [] {}, {"1.0.1", "1.0.2"}, true},
        // The client's ranged request for the missing half, served by nginx.
        {"a download resumed from half of 1.0.2's archive",
         "1.0.1",
         [&] {
             WriteAll(Temp() / "p102.zip", p102.substr(0, p102.size() / 2));
             WriteAll(Temp() / "breakpointVersion.json", R"({"version":"1.0.2"})");
         },
         {"1.0.2"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = root / fmt::format("case-{}", &c - cases);
        std::string url;
        auto nginx = ServeTree(dir, url);
        ASSERT_TRUE(nginx->Ready());

        fs::remove_all(Res());
        SetLocalVersion(c.from);
        WriteAll(Res() / "a.txt", "old");
        c.prepare();
        HotLoadManager::Reset();
        DataManager::endpoints().testHost1 = url.substr(7);
        DataManager::patchPublicKey = key.publicKey;
        log->Clear();
        auto* main = StartMain();
        ASSERT_TRUE(PumpUntilLog(kHandOver));
        for (const std::string& v : c.applied)
            EXPECT_TRUE(LogHas("patch " + v + ": the publisher's signature is good")) << v;
        EXPECT_FALSE(LogHas("refused")) << ::testing::PrintToString(log->Texts());
        EXPECT_EQ(LogHas("patch 1.0.2: fetching the delta d102.zip from version 1.0.1"), c.byDelta)
            << ::testing::PrintToString(log->Texts());
        EXPECT_FALSE(LogHas("fetching the full patch")) << ::testing::PrintToString(log->Texts());
        EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.2"})");
        EXPECT_EQ(ReadAll(Res() / "a.txt"), "two");
        EXPECT_EQ(ReadAll(Res() / HotLoadManager::dllName), "dll 2");
        // Vouched for by the list the delta or the full patch brought.
        EXPECT_TRUE(LogHas("HotFix_Kestrel.dll: as the newest publisher-signed file list names it"));
        EXPECT_TRUE(fs::is_empty(Temp()));
        engine::Object::DestroyImmediate(main->gameObject());
    }
}

} // namespace
} // namespace launcher::testing
