// UpdateChain on its own, under a bare component, against the patch server on 127.0.0.1:
// what it tells its observer and in which order, and the watchdog restarting the attempt
// it watches from its own record of it, whatever the shared patch list holds by then.
#include "launcher/update/UpdateChain.h"

#include "engine/core/Behaviour.h"
#include "launcher/update/PatchSignature.h"
#include "tests/launcher/LauncherFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace launcher::testing {
namespace {

using CoolFramework::HotLoadManager;
using CoolFramework::UpdateChain;

// Runs the chain's tasks and, once a frame, its watchdog.
class ChainOwner : public engine::Behaviour {
public:
    std::function<void()> everyFrame;
    void Update() override {
        if (everyFrame)
            everyFrame();
    }
};

class UpdateChainTest : public LauncherTest {
protected:
    void TearDown() override {
        chain.reset();
        LauncherTest::TearDown();
    }

    void StartChain() {
        fs::create_directories(Temp()); // the launcher's start makes it
        auto* owner = engine::GameObject::Create("Owner")->AddComponent<ChainOwner>();
        CoolFramework::UpdateEndpoints endpoints{
            .patchesUrl = patchesUrl.empty()
                              ? fmt::format("http://127.0.0.1:{}/ch/1111/patches", server->Port())
                              : patchesUrl,
            .appVersion = "1.0.0",
            .patchPublicKey = publicKey,
            .timeouts = timeouts,
        };
        CoolFramework::UpdatePaths paths{
            .localPath = HotLoadManager::localPath,
            .versionPath = HotLoadManager::versionPath,
            .tempPath = HotLoadManager::TempPath,
            .tempVersionPath = HotLoadManager::TempVersionPath,
        };
        const auto note = [this](std::string event) { return [this, event] { events.push_back(event); }; };
        CoolFramework::UpdateObserver observer{
            .refused = [this](const std::string& desc) { events.push_back("refused " + desc); },
            .answered = note("answered"),
            .upToDate = note("upToDate"),
            .listed = note("listed"),
            .downloadShown = note("downloadShown"),
            .maskDone = note("maskDone"),
            .requesting =
                [this](int32_t index, int32_t count) {
                    events.push_back(fmt::format("requesting {}/{}", index, count));
                },
            .progress = [this](const CoolFramework::DownloadProgress& p) { lastProgress = p; },
            .downloaded = note("downloaded"),
            .failed = [this](const std::string& what) { events.push_back("failed " + what); },
        };
        chain = std::make_shared<UpdateChain>(std::move(endpoints), std::move(paths), *clock, *owner,
                                              std::move(observer));
        // The owners of earlier chains in a test keep stepping: they must not reach a freed one.
        owner->everyFrame = [c = std::weak_ptr<UpdateChain>(chain)] {
            if (const auto live = c.lock())
                live->Watchdog();
        };
        owner->StartTask(chain->VersionUpdateRequest(true), "VersionUpdateRequest");
    }
    bool PumpUntilEvent(const std::string& event) {
        return Pump([&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }

    std::shared_ptr<UpdateChain> chain;
    std::string publicKey;
    std::string patchesUrl; // empty: the patch server's
    CoolFramework::RequestTimeouts timeouts;
    std::vector<std::string> events;
    CoolFramework::DownloadProgress lastProgress;
};

TEST_F(UpdateChainTest, TwoPatchesAreToldToTheObserverInTheOrderTheyHappen) {
    SetLocalVersion("1.0.4");
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "five"}});
    AddPatch("p106.zip", "1.0.6", {{"a.txt", "six"}});
    StartChain();
    ASSERT_TRUE(PumpUntilEvent("upToDate"));
    EXPECT_EQ(events,
              (std::vector<std::string>{"answered", "listed", "downloadShown", "requesting 1/2", "downloaded",
                                        "maskDone", "answered", "listed", "downloadShown", "requesting 2/2",
                                        "downloaded", "maskDone", "answered", "upToDate"}));
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "six");
    EXPECT_FALSE(chain->Running());
}

TEST_F(UpdateChainTest, RefusalIsToldWithTheServersText) {
    SetLocalVersion("1.0.4");
    server->SetFaults({.code = 7, .desc = "服务器维护中"});
    StartChain();
    ASSERT_TRUE(PumpUntilEvent("refused 服务器维护中"));
    Pump([] { return false; }, 0.2);
    EXPECT_EQ(events, std::vector<std::string>{"refused 服务器维护中"});
}

TEST_F(UpdateChainTest, WatchdogRestartsTheAttemptItWatchesEvenWhenTheListIsGone) {
    SetLocalVersion("1.0.4");
    const std::string archive = AddPatch("p105.zip", "1.0.5", {{"a.bin", RandomBytes(2'000'000, 4)}});
    server->SetFaults({.stallAfter = 100'000, .times = 1});
    StartChain();
    ASSERT_TRUE(Pump([&] { return chain->Request() && chain->Request()->DownloadedBytes() >= 100'000; }));
    EXPECT_GT(lastProgress.fraction, 0.0f);
    EXPECT_LT(lastProgress.fraction, 1.0f);
    // Whatever replaces the shared list meanwhile, the stalled archive is the one restarted.
    HotLoadManager::urlPatchFile = {};
    for (int i = 0; i < 50 && !log->Contains("下载超时！！！！！！"); ++i)
        Frame(1.0);
    ASSERT_EQ(log->Count("下载超时！！！！！！"), 1u);
    ASSERT_TRUE(PumpUntilEvent("downloaded"));
    EXPECT_EQ(chain->DownTime(), 0);
    std::vector<std::string> ranges;
    for (const auto& r : FileRequests("GET"))
        ranges.push_back(r.range);
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-", "bytes=100000-"}));
    EXPECT_EQ(Md5(ReadAll(Temp() / "p105.zip")), Md5(archive));
}

// A list request that is refused, answered 5xx or answered with no list is tried again
// after the shared back-off, and after the fifth failure the player is told (no endless
// loading screen); a server that comes back before then is used as usual.
TEST_F(UpdateChainTest, AListRequestThatFailsIsTriedAgainThenThePlayerIsTold) {
    const std::string told = "failed 无法获取更新信息，请检查网络后重新启动游戏";
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::string line; // each failure's line begins so
    };
    const Case cases[] = {
        {"a refused connection", [&] { patchesUrl = "http://127.0.0.1:1/ch/1111/patches"; },
         "热更请求失败：Failed to connect to 127.0.0.1 port 1"},
        {"503", [&] { server->SetFaults({.unavailableOn = "GET /ch/1111/patches"}); }, "热更请求失败："},
        {"an answer that is no list", [&] { server->SetFaults({.listBody = "<html>busy</html>"}); },
         "热更应答无效：PatchFile: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chain.reset();
        SetLocalVersion("1.0.4");
        AddPatch("p105.zip", "1.0.5", {{"a.txt", "five"}});
        HotLoadManager::Reset();
        patchesUrl.clear();
        server->SetFaults({});
        server->ClearRequests();
        log->Clear();
        events.clear();
        c.fault();
        StartChain();
        ASSERT_TRUE(PumpUntilEvent(told)) << ::testing::PrintToString(log->Texts());
        const auto lines = log->Texts();
        for (const int delay : {1, 2, 4, 8}) {
            const std::string tail = fmt::format("; next try in {} s", delay);
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) {
                                        return line.rfind(c.line, 0) == 0 && line.ends_with(tail);
                                    }),
                      1)
                << delay;
        }
        EXPECT_TRUE(LogHas(c.line)) << ::testing::PrintToString(log->Texts());
        EXPECT_TRUE(LogHas("; 5 tries failed, patching stops, the next start tries again"));
        if (patchesUrl.empty()) {
            EXPECT_EQ(ListQueries().size(), 5u);
        }
        // Told once, and nothing more is asked.
        server->SetFaults({});
        Pump([] { return false; }, 0.3);
        EXPECT_EQ(std::count(events.begin(), events.end(), told), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "upToDate"), 0);
        EXPECT_FALSE(chain->Running());
        EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.4"})");
    }

    // Back after two failures: the patch applies and nobody is told of a failure.
    chain.reset();
    HotLoadManager::Reset();
    log->Clear();
    events.clear();
    server->SetFaults({.unavailableOn = "GET /ch/1111/patches"});
    StartChain();
    ASSERT_TRUE(PumpUntilLog("; next try in 2 s"));
    server->SetFaults({});
    ASSERT_TRUE(PumpUntilEvent("upToDate"));
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "five");
    EXPECT_EQ(std::count(events.begin(), events.end(), told), 0);
}

// A server that takes each request of the chain in turn and never answers it: the
// request gives up after 30 s of the chain's clock without a byte, says so in one line
// naming it, and the chain goes on after its backoff.
TEST_F(UpdateChainTest, ARequestThatIsNeverAnsweredTimesOutAndIsTriedAgain) {
    struct Case {
        const char* silentOn; // "<method> <target>" of the request left unanswered
        std::string line;     // the one line that names it
        const char* next;     // what follows at once, as the server sees it
    };
    const std::string files = fmt::format("http://127.0.0.1:{}/files/p105.zip", server->Port());
    const std::string list = fmt::format("http://127.0.0.1:{}/ch/1111/patches", server->Port());
    const Case cases[] = {
        {"GET /ch/1111/patches",
         "热更请求超时：" + list + "?version=1.0.4&apkver=1.0.0 (nothing received for 30 s); next try in 1 s",
         "GET /ch/1111/patches"},
        {"HEAD /files/",
         "Zip--BreakpointResume:获取不到资源文件:HEAD " + files +
             " timed out (nothing received for 30 s); next try in 1 s",
         "HEAD /files/p105.zip"},
        {"GET /files/p105.zip.sig",
         "patch 1.0.5: the signature " + files +
             ".sig timed out (nothing received for 30 s); next try in 1 s",
         "GET /files/p105.zip.sig"},
        // A report is not sent again: the unpack goes on beside it.
        {"POST /ch/1111/patches", "上传热更结果超时：" + list + " (nothing received for 30 s)", nullptr},
    };
    const auto key = CoolFramework::PatchSignature::GenerateKeyPair();
    listSigner = key.privatePem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silentOn);
        chain.reset();
        fs::remove_all(Res());
        SetLocalVersion("1.0.4");
        AddPatch("p105.zip", "1.0.5", {{"a.txt", "five"}});
        WriteAll(root / "server" / "p105.zip.sig",
                 CoolFramework::PatchSignature::Sign(key.privatePem, "1.0.5",
                                                     (root / "server" / "p105.zip").string()));
        publicKey = key.publicKey;
        HotLoadManager::Reset();
        server->ClearRequests();
        server->SetFaults({.silentOn = c.silentOn, .silentTimes = 1});
        log->Clear();
        events.clear();
        StartChain();
        const auto seen = [&](const std::string& line) {
            size_t n = 0;
            for (const auto& r : server->Requests())
                n += (r.method + " " + r.target).find(line) != std::string::npos;
            return n;
        };
        // The clock stands still until the server holds the silent request: a HEAD goes out
        // from the download's own thread, which Pump's still clock does not know of, so frames
        // of Pump's would count against its limit before the thirty seconds below.
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (seen(c.silentOn) != 1) {
                ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                    << "the server never saw " << c.silentOn;
                Frame(0.0);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        // Seconds of the clock, each once every other request is answered.
        const auto second = [&] {
            Pump([] { return engine::WebRequest::InFlight() <= 1; }, 10);
            Frame(1.0);
        };
        // Thirty seconds with nothing received are allowed; soon after, the request gives up.
        // (A second short of the limit is checked: the frames that carried the request out
        // may already have moved the clock by a fraction of one.)
        for (int i = 0; i < 29; ++i)
            second();
        EXPECT_FALSE(LogHas("timed out") || LogHas("超时")) << ::testing::PrintToString(log->Texts());
        for (int i = 0; i < 4 && !LogHas(c.line); ++i)
            second();
        ASSERT_TRUE(LogHas(c.line)) << ::testing::PrintToString(log->Texts());
        if (c.next) {
            EXPECT_TRUE(Pump([&] { return seen(c.next) == 2; }));
        }
        ASSERT_TRUE(PumpUntilEvent("upToDate"));
        EXPECT_EQ(ReadAll(Res() / "a.txt"), "five");
        size_t lines = 0;
        for (const auto& text : log->Texts())
            lines += text.find("timed out") != std::string::npos || text.find("超时") != std::string::npos;
        EXPECT_EQ(lines, 1u) << ::testing::PrintToString(log->Texts());
    }
}

// A patch that cannot be applied tells the player what failed and stops patching for
// this run, with the root as it was; only an archive found wrong is thrown away.
TEST_F(UpdateChainTest, APatchThatCannotBeAppliedIsToldAndLeavesTheRootAsItWas) {
    namespace PS = CoolFramework::PatchSignature;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        bool otherKey;             // signed by a key the client does not hold
        const char* unavailableOn; // the server answers 503 to this request
        std::string told;
        bool archiveKept;
        const char* logged;
    };
    const Case cases[] = {
        {"wrong signature",
         {{"a.txt", "five"}},
         true,
         "",
         "补丁 1.0.5 校验失败，请稍后重新启动游戏",
         false,
         "patch 1.0.5 refused: "},
        {"signature answers 503",
         {{"a.txt", "five"}},
         false,
         ".sig",
         "补丁 1.0.5 暂时无法校验，请稍后重新启动游戏",
         true,
         "p105.zip.sig cannot be fetched (HTTP/1.1 503 Service Unavailable); patching stops"},
        {"entry leaving the root",
         {{"a.txt", "five"}, {"../evil.txt", "x"}},
         false,
         "",
         "补丁 1.0.5 安装失败，请稍后重新启动游戏",
         false,
         "Zip--解压失败："},
    };
    const auto key = PS::GenerateKeyPair();
    const auto other = PS::GenerateKeyPair();
    listSigner = key.privatePem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chain.reset();
        fs::remove_all(Res());
        SetLocalVersion("1.0.4");
        WriteAll(Res() / "a.txt", "four");
        AddPatch("p105.zip", "1.0.5", c.files);
        WriteAll(root / "server" / "p105.zip.sig", PS::Sign((c.otherKey ? other : key).privatePem, "1.0.5",
                                                            (root / "server" / "p105.zip").string()));
        publicKey = key.publicKey;
        HotLoadManager::Reset();
        server->SetFaults({.unavailableOn = c.unavailableOn});
        log->Clear();
        events.clear();
        const auto before = RootDigests();
        StartChain();
        ASSERT_TRUE(PumpUntilEvent("failed " + c.told)) << ::testing::PrintToString(events);
        Pump([] { return false; }, 0.2);
        EXPECT_EQ(std::count(events.begin(), events.end(), "failed " + c.told), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "upToDate"), 0);
        EXPECT_EQ(RootDigests(), before);
        EXPECT_EQ(fs::exists(Temp() / "p105.zip"), c.archiveKept);
        EXPECT_EQ(fs::exists(Temp() / "breakpointVersion.json"), c.archiveKept);
        EXPECT_TRUE(LogHas(c.logged)) << ::testing::PrintToString(log->Texts());
        EXPECT_FALSE(LogHas("再次请求！！！"));
        EXPECT_FALSE(chain->Running());
    }
}

// A server whose connection never comes up: its backlog is full, so the connect hangs.
// The connect limit is the network layer's, in real seconds; one second here.
TEST_F(UpdateChainTest, AConnectionThatNeverComesUpTimesOutAndIsTriedAgain) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> queued; // fill the backlog, never accepted
    for (int i = 0; i < 2; ++i) {
        queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        ::connect(queued.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    patchesUrl = fmt::format("http://127.0.0.1:{}/ch/1111/patches", ntohs(address.sin_port));
    timeouts.connect = 1;
    SetLocalVersion("1.0.4");
    StartChain();
    const std::string line = "热更请求超时：" + patchesUrl + "?version=1.0.4&apkver=1.0.0 (";
    ASSERT_TRUE(PumpUntilLog(line, 20)) << ::testing::PrintToString(log->Texts());
    EXPECT_TRUE(LogHas("); next try in 1 s"));
    // Tried again after the backoff, and given up on again.
    EXPECT_TRUE(Pump([&] { return LogHas("); next try in 2 s"); }, 20));
    chain.reset();
    for (const int fd : queued)
        ::close(fd);
    ::close(listener);
}

} // namespace
} // namespace launcher::testing
