// Main with the hot-fix runtime installed: the development load enters the stub
// assembly through Main's own chain, the patched hand-over loads without symbols, a bad
// image ends the hand-over with its failure, and Main's forwarders reach hot-fix code.
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/mono/Domain.h"
#include "engine/ui/UILabel.h"
#include "hotfix/HotFixHost.h"
#include "launcher/Main.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "livevideo/VideoSurface.h"
#include "livevideo/ZegoUtils.h"
#include "net/GameWebSocket.h"
#include "platform/JavaBridge.h"
#include "tests/engine/mono/ManagedFixture.h"
#include "tests/support/TempDir.h"
#include "ui/AnimationEventUI.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using engine::mono::testing::Managed;
using engine::mono::testing::ManagedDir;

// Runs Main with the managed runtime started. Some tests let Main load the stub assembly and
// follow its progress through log lines, which are the visible trace of what managed code did. The
// others load HotFix_Services.dll into a domain of their own and call it to reach the launcher
// settings, the Java bridge or the live-room code. Paths, launcher settings and manifests are
// static, so SetUp starts from known values, and TearDown destroys the engine before the managed
// side is torn down.
class MainHotFixTest : public engine::mono::testing::ManagedTest {
protected:
    void SetUp() override {
        ManagedTest::SetUp();
        fs::create_directories(root / "packaged" / "res");
        engine::Paths::Configure(
            {(root / "persistent").string(), (root / "packaged").string(), (root / "data").string()});
        DataManager::ResetToDefaults();
        CoolFramework::HotLoadManager::Reset();
        Main::StartHotFixRuntime();
        ::setenv("KESTREL_HOTFIX_DEV_DIR", ManagedDir().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KESTREL_HOTFIX_DEV_DIR");
        engine.reset(); // Main and its tasks go before the domain
        DataManager::ResetToDefaults();
        ManagedTest::TearDown();
    }
    Main* CreateMain() {
        auto* go = engine::GameObject::Create("Main");
        return go->AddComponent<Main>();
    }
    // Matches a whole line; a line that ends in a changing number needs LoggedStartingWith
    // instead.
    bool Logged(const std::string& text) const {
        const auto texts = log->Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Development loads fetch with web requests, which finish on the network thread:
    // bounded by wall time rather than by a frame count.
    bool StepUntilLogged(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Logged(text) && std::chrono::steady_clock::now() < deadline) {
            Frame();
            // Gives the network thread a chance to run, since the loop does not sleep between
            // frames.
            std::this_thread::yield();
        }
        // Looks once more, because the line may have been written by the last frame before the
        // deadline.
        return Logged(text);
    }
    bool LoggedStartingWith(const std::string& prefix) const {
        const auto texts = log->Texts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
    }

    kestrel::test::TempDir root{"kestrel-mainhotfix"};
};

TEST_F(MainHotFixTest, DevelopmentModeEntersThroughMainsChainAndForwardersReachHotFixCode) {
    // Set before Main is created, so the chain already sees it when it starts. TearDown's reset
    // undoes it.
    DataManager::UseLocalRes = true;
    Main* main = CreateMain();
    auto* verLabel = engine::GameObject::Create("localVerLabel")->AddComponent<engine::UILabel>();
    auto* appLabel = engine::GameObject::Create("banbenLab")->AddComponent<engine::UILabel>();
    // The labels are attached before the first frame is stepped, so they are in place when the
    // chain writes the version texts.
    main->localVerLabel = verLabel;
    main->banbenLab = appLabel;
    // Asserted because everything below needs the assembly entered. On failure the whole log is
    // printed, since it shows how far the chain got.
    ASSERT_TRUE(StepUntilLogged("启动 HotFix_Main 完成")) << ::testing::PrintToString(log->Texts());
    EXPECT_TRUE(Logged("启动 HotFix_Main"));
    EXPECT_TRUE(Logged("HotFix_Main.init Main"));
    // No version.json yet: the version line shows the default.
    EXPECT_EQ(verLabel->Text(), "Ver 0.0.0");
    EXPECT_EQ(appLabel->Text(), "App " + DataManager::ApkVersion());
    // No shader-variant collection in this build: skipped without a message.
    EXPECT_TRUE(log->Texts(engine::LogLevel::Error).empty()) << ::testing::PrintToString(log->Texts());
    ASSERT_NE(main->appdomain, nullptr);
    ASSERT_NE(main->gameWebSocket, nullptr);

    // The stub's boot task runs on Main through DoFrameTask.
    Frame();
    Frame();
    EXPECT_TRUE(LoggedStartingWith("HotFix_Main.boot frame"));

    // Server messages reach hot-fix code through the connection's receive callback.
    main->gameWebSocket->recMsgHandler({1, 2, 3});
    EXPECT_TRUE(Logged("HotFix_Main.recMsgHandler 3 bytes, #1"));
    main->ZegoZBLoginRoom();
    main->ZegoGZLoginRoom();
    EXPECT_TRUE(Logged("HotFix_Main.zegoZBLoginRoomHandler"));
    EXPECT_TRUE(Logged("HotFix_Main.zegoGZLoginRoomHandler"));

    // Animation events with a text parameter go through Main to AnimationEventLogic.
    auto* animated = engine::GameObject::Create("Animated");
    // The event is raised on an object other than Main, which shows that the component finds Main
    // by itself.
    animated->AddComponent<CoolFramework::AnimationEventUI>()->eventEnter("hit");
    EXPECT_TRUE(Logged("HotFix_Main.AnimationEventLogic hit"));

    // The exception report reads the player's id and token from hot-fix code.
    const auto& callHotFix = main->gameWebSocket->links().callHotFix;
    // Checked before use because the link is called directly below.
    ASSERT_TRUE(callHotFix);
    EXPECT_EQ(callHotFix(GameWebSocket::kHotFixMain, "GetUid"), "10001");
    EXPECT_EQ(callHotFix(GameWebSocket::kHotFixMain, "GetToken"), "stub-token");
}

TEST_F(MainHotFixTest, PatchedHandOverLoadsWithoutSymbolsAndABadImageEntersNothing) {
    Main* main = CreateMain();
    main->fs = Managed("HotFix_Kestrel.dll");
    main->p.clear();
    // Called directly, without stepping frames. Hot-fix code has been entered by the time it
    // returns, so its log line can be checked at once.
    main->LoadAssemblyImage();
    EXPECT_TRUE(Logged("HotFix_Main.init Main"));
    auto first = main->appdomain;

    // A second load task replaces the domain.
    log->Clear();
    // Five bytes that begin like an executable image but are far too short to be one, so loading
    // must fail.
    main->fs = {'M', 'Z', 0, 1, 2};
    main->appdomain = engine::mono::Domain::Create("HotFix_Kestrel");
    // The failure reaches the caller as LoadError and is not swallowed.
    EXPECT_THROW(main->LoadAssemblyImage(), engine::mono::LoadError);
    // The log was cleared after the first load, so this speaks for the second alone: the image was
    // refused before anything was entered.
    EXPECT_FALSE(Logged("启动 HotFix_Main"));
    // A failed load does not bring the earlier domain back.
    EXPECT_NE(main->appdomain, first);
}

TEST_F(MainHotFixTest, HotFixCodeReadsAndSetsTheLauncherSettings) {
    domain = engine::mono::Domain::Create("services");
    domain->LoadAssembly(Managed("HotFix_Services.dll"), Managed("HotFix_Services.pdb"),
                         "HotFix_Services.dll");
    // Built from the host's own values, so the test holds whatever the paths and version happen to
    // be.
    const std::string expected = CoolFramework::HotLoadManager::localPath + "|" + DataManager::ApkVersion() +
                                 "|True|" + CoolFramework::HotLoadManager::localManifest.Version;
    EXPECT_EQ(domain->CallStatic("HotFixServices.Services", "LauncherData", {}).Text(), expected)
        << ::testing::PrintToString(log->Texts());
    // The same managed call also writes a setting, and the host sees it in its static field.
    EXPECT_EQ(DataManager::cloudUserId, "u-42");
}

// The Java side of the application, which does not exist here: records the calls.
struct RecordingBridge : CoolFramework::JavaBridge {
    struct Activity : CoolFramework::JavaObject {
        // Points into the bridge's own list, so the bridge must outlive the activities it hands
        // out.
        std::vector<std::string>* calls;
        explicit Activity(std::vector<std::string>* c) : calls(c) {}
        bool Call(const std::string& method) override {
            // Calls go into the same list as creations, which keeps the order between the two
            // visible.
            calls->push_back(method);
            return true;
        }
    };
    std::vector<std::string> calls;
    std::unique_ptr<CoolFramework::JavaObject> NewObject(const std::string& className) override {
        calls.push_back("new " + className);
        return std::make_unique<Activity>(&calls);
    }
};

TEST_F(MainHotFixTest, HotFixCodeSendsTheFourAccountRequestsToThePlayerActivity) {
    // The test keeps its own reference, so the recorded calls can still be read after the bridge
    // is uninstalled.
    auto bridge = std::make_shared<RecordingBridge>();
    CoolFramework::JavaBridge::Install(bridge);
    domain = engine::mono::Domain::Create("services");
    domain->LoadAssembly(Managed("HotFix_Services.dll"), Managed("HotFix_Services.pdb"),
                         "HotFix_Services.dll");
    domain->CallStatic("HotFixServices.Services", "AccountRequests", {});
    // The installed bridge is process-wide, so it is removed before the checks and later tests do
    // not record into it.
    CoolFramework::JavaBridge::Install(nullptr);

    const std::string activity = std::string("new ") + CoolFramework::JavaBridge::kPlayerActivityClass;
    // Each request creates its own activity object and makes one call on it: four requests, eight
    // entries, in the order sent.
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{activity, "sendLoginMessage", activity,
                                                       "sendLoginOutMessage", activity, "onLoginBtnClicked",
                                                       activity, "onSwitchAccountBtnClicked"}));
}

TEST_F(MainHotFixTest, HotFixCodeEntersALiveRoomThroughZegoUtils) {
    // The live-room state is static, so it is reset on entry and again at the end.
    CoolFramework::ZegoUtils::Reset();
    domain = engine::mono::Domain::Create("services");
    domain->LoadAssembly(Managed("HotFix_Services.dll"), Managed("HotFix_Services.pdb"),
                         "HotFix_Services.dll");
    domain->CallStatic("HotFixServices.Services", "EnterLiveRoom", {std::string("room-7")});
    // Entering a room is enough to have the engine created; the test does not set it up itself.
    EXPECT_NE(CoolFramework::ZegoUtils::engine, nullptr) << ::testing::PrintToString(log->Texts());
    EXPECT_EQ(CoolFramework::ZegoUtils::CurrentRoom(), "room-7");

    auto* plane = engine::GameObject::Create("VideoPlane");
    domain->CallStatic("HotFixServices.Services", "WatchAndLeave",
                       {std::string("room-7"), std::string("stream-1"), engine::mono::Wrap(plane)});
    // The surface component was added to the plane by the managed call and is still there after
    // the room has been left.
    EXPECT_NE(plane->GetComponent<CoolFramework::RendererVideoSurface>(), nullptr);
    // Leaving shows as an empty room name.
    EXPECT_EQ(CoolFramework::ZegoUtils::CurrentRoom(), "");
    CoolFramework::ZegoUtils::Reset();
}

} // namespace
