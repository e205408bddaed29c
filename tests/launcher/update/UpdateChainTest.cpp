// UpdateChain on its own, under a bare component, against the patch server on 127.0.0.1:
// what it tells its observer and in which order, and the watchdog restarting the attempt
// it watches from its own record of it, whatever the shared patch list holds by then.
#include "launcher/update/UpdateChain.h"

#include "engine/core/Behaviour.h"
#include "tests/launcher/LauncherFixture.h"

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
            .patchesUrl = fmt::format("http://127.0.0.1:{}/ch/1111/patches", server->Port()),
            .appVersion = "1.0.0",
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
        };
        chain = std::make_shared<UpdateChain>(std::move(endpoints), std::move(paths), *clock, *owner,
                                              std::move(observer));
        owner->everyFrame = [c = chain.get()] { c->Watchdog(); };
        owner->StartTask(chain->VersionUpdateRequest(true), "VersionUpdateRequest");
    }
    bool PumpUntilEvent(const std::string& event) {
        return Pump([&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }

    std::shared_ptr<UpdateChain> chain;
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

} // namespace
} // namespace launcher::testing
