// Hot-fix enumerators run as engine tasks, and the facade members of Main.
#include "tests/hotfix/HotFixFixture.h"

#include "engine/core/Clipboard.h"

#include "engine/core/SceneDocument.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "resources/ResLoader.h"
#include "tests/support/TempDir.h"
#include <cstdio>
#include <fstream>

namespace hotfix::testing {
namespace {

using engine::LogLevel;
using EnumeratorTest = HotFixTest;
using FacadeTest = HotFixTest;

// The first segment runs inside StartRoutine itself, so r0 is in the probe before another frame is
// stepped. After that the waits are released in turn: one frame leads to r1, a timed wait to r2
// and n0, two more frames to n1 and r3, and a condition holds back r4 until SetFlag.
TEST_F(EnumeratorTest, YieldsWaitForFramesSecondsNestedEnumeratorsAndConditions) {
    Enter();
    Frame();
    engine::mono::ManagedObject* routine = Call("Calls", "Routine").Object();
    Call("Calls", "StartRoutine", {routine});
    EXPECT_EQ(Probe(), "r0:1");
    Frame();
    EXPECT_EQ(Probe(), "r0:1,r1:2");
    engine->StepFor(0.5);
    EXPECT_EQ(Probe(), "r0:1,r1:2");
    // Brings the stepped time since r1 to 1.1 seconds. The 0.5 before it was too short to end the
    // wait, and 1.1 is enough.
    engine->StepFor(0.6);
    const std::string afterWait = Probe();
    // rfind with position 0 can match only at index 0, so this is a starts-with test. The prefix
    // ends at "1." and leaves the digits after it open.
    EXPECT_EQ(afterWait.rfind("r0:1,r1:2,r2:1.", 0), 0u) << afterWait;
    EXPECT_NE(afterWait.find(",n0"), std::string::npos);
    Frame();
    Frame();
    EXPECT_NE(Probe().find(",n0,n1,r3"), std::string::npos) << Probe();
    // Five frames without r4 show that the routine now waits for the flag and not for a few more
    // frames.
    engine->StepFrames(5);
    EXPECT_EQ(Probe().find("r4"), std::string::npos);
    Call("Calls", "SetFlag");
    Frame();
    EXPECT_EQ(Probe(), "r0:1,r1:2,r2:1.0,n0,n1,r3,r4");
    EXPECT_EQ(engine->Tasks().Count(), 0u);
}

// The exception doesn't come out of the Frame calls: it is written to the log as a single error
// and the task is dropped. The position in HotFixTest.cs relies on the pdb that Enter loads with
// the assembly.
TEST_F(EnumeratorTest, ExceptionEndsTheTaskWithItsStackLogged) {
    Enter();
    Call("Calls", "StartRoutine", {Call("Calls", "Failing").Object()});
    Frame();
    Frame();
    const auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("System.InvalidOperationException: boom in task"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("HotFixTest.cs:"), std::string::npos);
    EXPECT_EQ(engine->Tasks().Count(), 0u);
}

TEST_F(EnumeratorTest, TasksStopWithMain) {
    Enter();
    Call("Calls", "StartRoutine", {Call("Calls", "Routine").Object()});
    // The routine has already run to r0 and is waiting for a frame, which would give r1. Its tasks
    // go down with Main's object, so the two frames below must not resume it. From here on main
    // and mainObject point to destroyed objects and can't be used.
    engine::Object::DestroyImmediate(mainObject);
    Frame();
    Frame();
    EXPECT_EQ(Probe().find("r1"), std::string::npos);
}

TEST_F(FacadeTest, CreateGOUnderAScaledParentKeepsUnitLocalScaleAtTheWorldPosition) {
    Enter();
    engine::GameObject* tpl = engine::GameObject::Create("HeroTemplate");
    // Neither this 3 nor the parent's 2 may show up in the local scale of the result, which is set
    // to 1. The two differ so that a scale taken over from either side can be told apart.
    tpl->transform()->SetLocalScale({3, 3, 3});
    std::string asked;
    main->instantiateTemplate = [&](const std::string& address) {
        asked = address;
        return address == "prefabs/hero" ? engine::Instantiate(tpl) : nullptr;
    };
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    // The position is a world position. Under a parent at (10, 0, 0) with scale 2 it works out to
    // the local position (-3, 2.5, 3), since (4 - 10) / 2 = -3. Assigning {4, 5, 6} as a local
    // position would put the object at (18, 10, 12) instead.
    engine::GameObject* go = HotFixHost::CreateGO("prefabs/hero", parent->transform(), {4, 5, 6});
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(asked, "prefabs/hero");
    EXPECT_EQ(go->transform()->Parent(), parent->transform());
    EXPECT_EQ(go->transform()->LocalScale(), engine::Vector3(1, 1, 1));
    const engine::Vector3 p = go->transform()->Position();
    EXPECT_FLOAT_EQ(p.x, 4);
    EXPECT_FLOAT_EQ(p.y, 5);
    EXPECT_FLOAT_EQ(p.z, 6);
    // The hook returns null for this address, and CreateGO passes that on as null instead of
    // placing an object.
    EXPECT_EQ(HotFixHost::CreateGO("prefabs/missing", parent->transform(), {}), nullptr);
}

TEST_F(FacadeTest, AddCameraPutsTheCameraFirstInTheBaseCameraStack) {
    Enter();
    auto camera = [](const char* name) {
        return engine::GameObject::Create(name)->AddComponent<engine::Camera>();
    };
    engine::Camera *base = camera("SceneCamera"), *a = camera("A"), *b = camera("B"), *c = camera("C");
    EXPECT_FALSE(HotFixHost::AddCamera(c)); // no base camera yet
    // From here MainStub::BaseCamera returns a camera, so the same AddCamera call that was refused
    // above can succeed.
    main->baseCamera = base;
    base->cameraStack = {a, b};
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& ref : base->cameraStack)
            out.push_back(ref->gameObject()->Name());
        return out;
    };
    // From hot-fix code, through Main.Instance.AddCamera.
    Call("Calls", "AddCamera", {Wrap(c)});
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "A", "B"}));
    // A camera that is already in the stack is neither refused nor moved. It is inserted at the
    // front once more, so A is listed twice afterwards.
    EXPECT_TRUE(HotFixHost::AddCamera(a));
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "A", "B"}));
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

TEST_F(FacadeTest, ClipboardAndDestroy) {
    HotFixHost::CopyStringToZTB("邀请码 8812");
    EXPECT_EQ(engine::Clipboard::GetText(), "邀请码 8812");
    engine::GameObject* go = engine::GameObject::Create("Doomed");
    // The Ref turns false once its object is destroyed, which the raw pointer go could not tell.
    // It has to be taken while the object still exists.
    engine::Ref<engine::GameObject> ref = go;
    HotFixHost::DestroyGO(go);
    Frame();
    EXPECT_FALSE(ref);
}

} // namespace
} // namespace hotfix::testing

namespace hotfix::testing {
namespace {

TEST_F(FacadeTest, ManagedMainReachesTheRootsFacade) {
    Enter();
    std::vector<std::string> calls;
    // The hooks below store the callbacks that hot-fix code passes in, so the test can fire them
    // later in the place of the socket and the application.
    std::function<void()> connected, cut;
    std::function<void(bool)> pause;
    engine::Object asset("HeroTemplate");
    engine::GameObject* tpl = engine::GameObject::Create("Hero");
    main->connect = [&](const std::string& url, std::function<void()> c, std::function<void()> d) {
        calls.push_back("init " + url);
        connected = std::move(c);
        cut = std::move(d);
    };
    main->send = [&](engine::mono::Bytes b) { calls.push_back("send " + std::to_string(b.size())); };
    main->loadAsset = [&](HotFixHost::AssetKind kind, const std::string& address) -> engine::Object* {
        calls.push_back("load " + address);
        // Both the kind and the address must match, so "hero" yields the asset named HeroTemplate
        // only if LoadName asks for a template. Other requests get null, which hot-fix code
        // reports as "none".
        return kind == HotFixHost::AssetKind::Template && address == "hero" ? &asset : nullptr;
    };
    main->releaseResLoader = [&] { calls.push_back("release"); };
    main->setPause = [&](std::function<void(bool)> fn) { pause = std::move(fn); };
    main->instantiateTemplate = [&](const std::string&) { return engine::Instantiate(tpl); };
    engine::GameObject* root = engine::GameObject::Create("CombatRoot");
    main->references["CombatRoot"] = root->transform();

    Call("Calls", "Connect", {"ws://127.0.0.1:1/game"});
    Call("Calls", "Send", {engine::mono::Bytes{1, 2, 3}});
    EXPECT_EQ(Call("Calls", "LoadName", {"hero"}).Text(), "HeroTemplate");
    EXPECT_EQ(Call("Calls", "LoadName", {"ghost"}).Text(), "none");
    Call("Calls", "Release");
    Call("Calls", "WatchPause");
    EXPECT_EQ(Call("Calls", "RootName").Text(), "CombatRoot");
    // The clone comes from the instantiateTemplate hook, which adds nothing to calls. That is why
    // "load hero" is listed once below, from LoadName.
    EXPECT_EQ(Call("Calls", "CreateAt", {"hero", Wrap(root->transform())}).Text(),
              "Hero(Clone)@(1.0, 2.0, 3.0)x(1.0, 1.0, 1.0)");
    EXPECT_EQ(calls, (std::vector<std::string>{"init ws://127.0.0.1:1/game", "send 3", "load hero",
                                               "load ghost", "release"}));
    // Calling an empty std::function throws, so the test stops here if one of the three was not
    // handed over.
    ASSERT_TRUE(connected && cut && pause);
    connected();
    cut();
    pause(true);
    EXPECT_EQ(Probe(), "connected,cut,pause:True");
    EXPECT_TRUE(log->Texts(engine::LogLevel::Error).empty());
}

// The hooks throw C++ exceptions, and hot-fix code catches managed ones with the same message. A
// ResLoadException keeps its own type, while a std::runtime_error arrives as
// System.InvalidOperationException.
TEST_F(FacadeTest, AFailureInsideAFacadeCallReachesHotFixCodeUnchanged) {
    Enter();
    main->loadAsset = [&](HotFixHost::AssetKind, const std::string& address) -> engine::Object* {
        if (address == "ui/busy")
            throw CoolFramework::ResLoadException("请不要在异步加载资源 ui/busy 时，进行 ui/busy 的同步加载");
        if (address == "ui/broken")
            throw std::runtime_error("bundle ui/broken: not a bundle file");
        return nullptr;
    };
    main->instantiateTemplate = [&](const std::string& address) -> engine::GameObject* {
        throw CoolFramework::ResLoadException("资源 " + address + " 加载失败");
    };
    EXPECT_EQ(Call("Calls", "TryLoad", {"ui/busy"}).Text(),
              "CoolFramework.ResLoadException: 请不要在异步加载资源 ui/busy 时，进行 ui/busy 的同步加载");
    EXPECT_EQ(Call("Calls", "TryLoad", {"ui/broken"}).Text(),
              "System.InvalidOperationException: bundle ui/broken: not a bundle file");
    EXPECT_EQ(Call("Calls", "TryCreate", {"ui/hero"}).Text(),
              "CoolFramework.ResLoadException: 资源 ui/hero 加载失败");
    // A resource that does not exist is not a failure, and a failure is not left over
    // for the next call.
    EXPECT_EQ(Call("Calls", "TryLoad", {"ui/absent"}).Text(), "none");
    // Nothing of it is the host's to log: hot-fix code caught every one.
    EXPECT_TRUE(log->Texts(engine::LogLevel::Error).empty()) << ::testing::PrintToString(log->Texts());
}

// With the send hook unset, MainStub::SendToGameServer returns false. Hot-fix code sees that as an
// exception, and as it isn't caught there it ends up in the log, while Call returns to the test
// normally.
TEST_F(FacadeTest, ServicesTheRootDoesNotOfferFailInHotFixCodeNotInTheHost) {
    Enter();
    Call("Calls", "Send", {engine::mono::Bytes{1}});
    const auto errors = log->Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("System.InvalidOperationException: sendMsg: no game-server connection"),
              std::string::npos);
}

} // namespace
} // namespace hotfix::testing

namespace hotfix::testing {
namespace {

TEST_F(EnumeratorTest, APendingWebRequestIsWaitedFor) {
    Enter();
    const kestrel::test::TempDir dir("hotfix-fetch");
    const std::string path = (dir / "hotfix_fetch.txt").string();
    {
        // The stream lives in a block of its own, so the file is flushed and closed before the
        // request reads it.
        std::ofstream out(path, std::ios::binary);
        out << "补丁 ok";
    }
    auto task = HotFixHost::DoFrameTask(Call("Calls", "Fetch", {"file://" + path}).Object());
    // Nothing has been fetched yet when DoFrameTask returns. The result appears only after frames
    // are stepped, and StepUntilDone gives up after ten seconds.
    EXPECT_EQ(Probe(), "");
    ASSERT_TRUE(StepUntilDone(task));
    EXPECT_EQ(Probe(), "fetched:补丁 ok");
}

} // namespace
} // namespace hotfix::testing
