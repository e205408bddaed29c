// The host classes hot-fix code calls directly, used from a hot-fix assembly: road
// search, resource loader, console, object pool and Main's game-server connection.
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/BundleFile.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Transform.h"
#include "hotfix/HotFixHost.h"
#include "hotfix/ServiceBindings.h"
#include "launcher/LauncherBindings.h"
#include "launcher/update/HotLoadManager.h"
#include "net/GameWebSocket.h"
#include "resources/ResLoader.h"
#include "resources/ResMgr.h"
#include "tests/engine/mono/ManagedFixture.h"
#include "tests/hotfix/HotFixFixture.h"
#include "tests/support/TempDir.h"
#include "ui/CommonObjectPool.h"
#include "ui/DebugMessage.h"
#include "ui/WidgetDragHandler.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::mono::testing::Managed;

// Runs managed code from HotFix_Services.dll against the real host classes. SetUp registers the
// bindings and loads the assembly into a fresh domain, and Call then runs one static method and
// returns its answer as a single string for comparison. Several tests go on to inspect the host
// objects, which shows that a managed write reached the host itself and not a copy. Much of the
// host state is static (resource table, manifests, pool, paths), so a test that changes it must
// leave nothing behind that a later test would trip over.
class ServicesTest : public engine::mono::testing::ManagedTest {
protected:
    void SetUp() override {
        // The registrations come before the assembly is loaded, so the host classes it uses are
        // already bound when its code first runs.
        HotFixHost::RegisterHostBindings();
        ServiceBindings::Register();
        RegisterLauncherBindings();
        ManagedTest::SetUp();
        domain = engine::mono::Domain::Create("services");
        domain->LoadAssembly(Managed("HotFix_Services.dll"), Managed("HotFix_Services.pdb"),
                             "HotFix_Services.dll");
    }
    // The pool test installs lambdas that capture its locals by reference, and the socket test
    // hands over a Main that points at a socket on its stack. Both are gone once the test body
    // returns, so the static hooks are dropped here before the base class tears down.
    void TearDown() override {
        HotFixHost::SetMain(nullptr);
        CommonObjectPool::SetHost({});
        CommonObjectPool::PoolDic.clear();
        ManagedTest::TearDown();
    }
    // A managed failure that a test expects arrives as ordinary text, such as
    // "System.ArgumentNullException", so it is compared like any other answer.
    std::string Call(const char* method, const std::vector<engine::mono::Value>& args = {}) {
        return domain->CallStatic("HotFixServices.Services", method, args).Text();
    }
};

// Steps may be diagonal: the walking route goes from 0_1 to 1_2 and on to 2_1, changing both
// coordinates each time.
TEST_F(ServicesTest, RoadSearchGoesRoundTheWallUnlessFlying) {
    // Walking: through the gap at (1, 2); flying: straight over the wall.
    EXPECT_EQ(Call("Seek", {false}), "Reachable 0_0>0_1>1_2>2_1>2_0");
    // With the flag set, 1_0 may be crossed, which cuts the route from five nodes to three.
    EXPECT_EQ(Call("Seek", {true}), "Reachable 0_0>1_0>2_0");
    EXPECT_EQ(Call("SeekForeignNode"), "SeekPath: start and target must be nodes of the seeker's table");
}

TEST_F(ServicesTest, ResLoaderLoadsAgainAfterReleaseAllAndGivesNoneForAMissingResource) {
    const kestrel::test::TempDir root("kestrel-services");
    fs::create_directories(root / "Notes");
    // The stream is a temporary, so the file is closed and flushed when this statement ends,
    // before the load below reads it. The resource is asked for without its .txt extension.
    std::ofstream(root / "Notes" / "hello.txt") << "hi";
    // The resource root is process-wide. It is saved here and put back at the end, or later tests
    // would look for resources in this temporary folder.
    const std::string previousRoot = engine::Resources::Root();
    engine::Resources::SetRoot(root.path().string());

    // The answer has one part per step: the first load, the release of everything, and a second
    // load that must find the text again.
    EXPECT_EQ(Call("Load", {std::string("resources://Notes/hello")}), "hello,released,hello");
    // A missing resource gives what the loader gives: none.
    EXPECT_EQ(Call("Load", {std::string("resources://Notes/absent")}), "null");
    EXPECT_EQ(Call("Load", {std::string("Prefabs/Absent/Hero")}), "null");

    engine::Resources::SetRoot(previousRoot);
}

// A record that loads only when told: still loading, or never finishing a sync load.
class HeldRes : public CoolFramework::Res {
public:
    using Res::Res;
    // Fails without changing the state, which is how the "stuck" record produces a failed load and
    // not one in progress.
    bool LoadSync(engine::AssetType) override { return false; }
    // Enters Loading and never leaves it, so a synchronous load that follows finds the record
    // busy.
    void LoadAsync(engine::AssetType) override { SetState(CoolFramework::ResState::Loading); }

protected:
    void OnReleaseRes() override { RemoveFromResMgr(); }
};

TEST_F(ServicesTest, TheLoadersFailuresReachHotFixCodeUnchanged) {
    // Records placed in this table beforehand are the ones the loader finds for their addresses,
    // so both failures can be produced without a real resource.
    auto& table = CoolFramework::ResMgr::Instance().LoadedResList;
    auto busy = std::make_shared<HeldRes>("resources://Notes/busy");
    busy->LoadAsync(engine::AssetType::Any);
    table.push_back(busy);
    table.push_back(std::make_shared<HeldRes>("resources://Notes/stuck"));
    EXPECT_EQ(Call("Load", {std::string("resources://Notes/busy")}),
              "failed: CoolFramework.ResLoadException: "
              "请不要在异步加载资源 resources://Notes/busy 时，进行 resources://Notes/busy 的同步加载");
    EXPECT_EQ(Call("Load", {std::string("resources://Notes/stuck")}),
              "failed: CoolFramework.ResLoadException: 资源 resources://Notes/stuck 加载失败");
    // The failures travel to managed code as exceptions only; nothing is logged as an error on the
    // way.
    EXPECT_TRUE(log->Texts(engine::LogLevel::Error).empty());
    table.clear();
}

TEST_F(ServicesTest, HotFixCodesManifestWritesReachTheHostsRecords) {
    // The manifests are static, so they are reset before the edit as well as after the test.
    CoolFramework::HotLoadManager::Reset();
    EXPECT_EQ(Call("EditManifests"), "True|1.0.3|abc|2.0.0|http://127.0.0.1/pkg");
    const CoolFramework::Manifest& url = CoolFramework::HotLoadManager::urlManifest;
    EXPECT_EQ(url.Version, "1.0.3");
    // Asserted because the lines below index the first entry.
    ASSERT_EQ(url.Assets.size(), 1u);
    EXPECT_EQ(url.Assets[0].first, "/ui/hero");
    EXPECT_EQ(url.Assets[0].second.MD5, "abc");
    EXPECT_EQ(url.Assets[0].second.Size, 12);
    EXPECT_EQ(CoolFramework::HotLoadManager::localManifest.Version, "2.0.0");
    EXPECT_EQ(CoolFramework::HotLoadManager::localManifest.PackageUrl, "http://127.0.0.1/pkg");
    // A record the host replaced is what hot-fix code reads next.
    CoolFramework::HotLoadManager::urlManifest =
        CoolFramework::Manifest::FromJson(R"({"Version":"1.0.4","Assets":{"/a":{"Name":"a"}}})");
    // The host assigned a whole new record, so a managed side that had kept the earlier one would
    // still answer 1.0.3.
    EXPECT_EQ(Call("ReadUrlManifest"), "1.0.4|/a");
    // No record is not a record; the host's stays.
    EXPECT_EQ(Call("AssignNullManifest"), "System.ArgumentNullException");
    EXPECT_EQ(CoolFramework::HotLoadManager::urlManifest.Version, "1.0.4");
    CoolFramework::HotLoadManager::Reset();
}

TEST_F(ServicesTest, BundleManifestAnswersDependencyQueriesOnceTheManifestBundleExists) {
    const kestrel::test::TempDir root("kestrel-services-ab");
    engine::Paths::Configure(
        {(root / "persistent").string(), (root / "packaged").string(), (root / "data").string()});
    // The same domain asks again further down, so this "no manifest" answer must not be remembered
    // once the bundle exists.
    EXPECT_EQ(Call("Dependencies", {std::string("ui")}), "no manifest");

    engine::AssetBundleManifest manifest("ABResources",
                                         {{"ui", {"common"}}, {"common", {"base"}}, {"base", {}}});
    engine::BundleWriter writer;
    writer.Add("AssetBundleManifest", engine::AssetKind::Manifest, manifest.ToJson(), true);
    // The manifest bundle has the same name as its folder, giving ABResources/ABResources under
    // the persistent path.
    fs::create_directories(root / "persistent" / "ABResources");
    writer.Write((root / "persistent" / "ABResources" / "ABResources").string());

    // The parts are all bundles, the direct dependencies of ui, and its full dependencies. ui
    // names only common; base joins the last part because common needs it.
    EXPECT_EQ(Call("Dependencies", {std::string("ui")}), "ui,common,base|common|common,base");
    // An unknown bundle gives two empty dependency lists, not a failure, while the list of all
    // bundles stays the same.
    EXPECT_EQ(Call("Dependencies", {std::string("absent")}), "ui,common,base||");
}

TEST_F(ServicesTest, ConsoleIsReachedThroughInstanceAndItsLogButtonCanBeReplaced) {
    // The cast gives the null an object type, so it is passed as a null reference. No console
    // exists yet, hence "none".
    EXPECT_EQ(Call("Console", {static_cast<engine::mono::ManagedObject*>(nullptr)}), "none");
    auto* consoleObject = engine::GameObject::Create("Console");
    auto* logBtn = engine::GameObject::Create("LogBtn");
    auto* other = engine::GameObject::Create("OtherBtn");
    auto* console = consoleObject->AddComponent<CoolFramework::DebugMessage>();
    console->logBtn = logBtn;

    // The answer names the button found before the replacement; the check below reads the new one
    // from the component.
    EXPECT_EQ(Call("Console", {engine::mono::Wrap(other)}), "LogBtn|0");
    EXPECT_EQ(console->logBtn.Get(), other);
}

TEST_F(ServicesTest, PoolHandsOutParkedCopiesUnderTheParent) {
    auto* poolNode = engine::GameObject::Create("ObjectPool");
    auto* parent = engine::GameObject::Create("Parent");
    int made = 0;
    CommonObjectPool::SetHost({
        .CreateGO =
            [&](const std::string& address, engine::Transform* under, engine::Vector3 position) {
                // The running number in the name tells copies apart, so the "#1" in the answer
                // identifies the first one created.
                auto* go = engine::GameObject::Create(address + "#" + std::to_string(++made));
                go->transform()->SetPosition(position);
                go->transform()->SetParent(under, true);
                return go;
            },
        .ObjectPool = [&] { return poolNode->transform(); },
        .ReleaseResLoader = [] {},
    });

    EXPECT_EQ(Call("Pool", {engine::mono::Wrap(parent->transform())}), "Effect/Fire#1,True,True,False,False");
    EXPECT_EQ(made, 2);
    // The removed copy is parked again, ready for the next Get.
    EXPECT_EQ(CommonObjectPool::PoolDic["Effect/Fire"].size(), 1u);
}

TEST_F(ServicesTest, DragCallbacksSetByHotFixCodeGetEachStepWithTheItemsData) {
    auto* go = engine::GameObject::Create("Card");
    auto* item = go->AddComponent<CoolFramework::WidgetDragHandler>();
    auto* slot = engine::GameObject::Create("Slot");
    Call("HookDrag", {engine::mono::Wrap(go)});
    // Asserted because the handlers are called directly below.
    ASSERT_TRUE(item->OnDragDropStartHandler && item->OnDragDropMoveHandler &&
                item->OnDragDropReleaseHandler);

    item->OnDragDropStartHandler(item->data);
    item->OnDragDropMoveHandler({2.5f, -1}, item->data);
    item->OnDragDropReleaseHandler(slot, item->data);
    // Each step carries card-3, the data that HookDrag put on the item, since the calls above pass
    // item->data back.
    EXPECT_EQ(Call("DragSteps"), "start card-3|move 2.5,-1 card-3|release Slot card-3");
}

TEST_F(ServicesTest, GameWebSocketFieldsReadAndWriteMainsConnection) {
    EXPECT_EQ(Call("Socket"), "none");
    GameWebSocket socket;
    auto* main = engine::GameObject::Create("Main")->AddComponent<hotfix::testing::MainStub>();
    main->socket = &socket;
    HotFixHost::SetMain(main);

    EXPECT_EQ(Call("Socket"), "False,60,no ws");
    // The call wrote these fields after reading them, and the new values are in the test's own
    // socket.
    EXPECT_TRUE(socket.isConnect);
    EXPECT_FLOAT_EQ(socket.netCutTime, 5);
}

} // namespace
