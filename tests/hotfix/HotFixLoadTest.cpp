// Loading and entering the hot-fix assembly, and the forwarders into it.
#include "tests/hotfix/HotFixFixture.h"

#include "engine/mono/Runtime.h"

namespace hotfix::testing {
namespace {

using engine::LogLevel;
using engine::mono::Bytes;
using engine::mono::Domain;

using HotFixLoadTest = HotFixTest;

size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text)
            return i;
    return lines.size();
}

TEST_F(HotFixLoadTest, DevelopmentModeLoadsAssemblyAndSymbolsThenEnters) {
    domain = Domain::Create("hotfix");
    auto task = HotFixHost::MainComponent()->StartTask(HotFixHost::LoadDevelopment(domain, ManagedDir()),
                                                       "LoadHotFixAssembly");
    ASSERT_TRUE(StepUntilDone(task));
    Frame();
    EXPECT_TRUE(domain->HasSymbols("HotFix_Kestrel.dll"));
    const auto lines = log->Texts(LogLevel::Info);
    const size_t start = IndexOf(lines, "启动 HotFix_Main"), init = IndexOf(lines, "HotFix_Main.init Main"),
                 done = IndexOf(lines, "启动 HotFix_Main 完成");
    ASSERT_LT(done, lines.size()) << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_LT(start, init);
    EXPECT_LT(init, done);
    // init created a root with a hot-fix component and started a task through Main.
    EXPECT_TRUE(log->Contains("Heartbeat.Awake"));
    EXPECT_TRUE(log->Contains("Heartbeat.Start on HotFixRoot"));
    EXPECT_NE(mainObject->transform()->Find("HotFixRoot"), nullptr);
    bool booted = false;
    for (const auto& l : lines)
        booted = booted || l.rfind("HotFix_Main.boot frame ", 0) == 0;
    EXPECT_TRUE(booted);
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

TEST_F(HotFixLoadTest, PatchedPathLoadsWithoutSymbols) {
    domain = Domain::Create("hotfix");
    HotFixHost::LoadAndEnter(*domain, Managed("HotFix_Kestrel.dll"), {});
    EXPECT_FALSE(domain->HasSymbols("HotFix_Kestrel.dll"));
    EXPECT_TRUE(log->Contains("HotFix_Main.init Main"));
    EXPECT_EQ(engine::mono::Runtime::CallStatic(HotFixHost::kEntryType, "GetUid", {}).Int(), 10001);
}

TEST_F(HotFixLoadTest, FailedDevelopmentFetchIsLoggedAndTheLoadFailureEndsTheTask) {
    domain = Domain::Create("hotfix");
    const std::string folder = ManagedDir() + "/absent";
    auto task = HotFixHost::MainComponent()->StartTask(HotFixHost::LoadDevelopment(domain, folder),
                                                       "LoadHotFixAssembly");
    ASSERT_TRUE(StepUntilDone(task));
    const auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u) << fmt::format("{}", fmt::join(errors, "\n"));
    for (int i = 0; i < 2; ++i) {
        const std::string suffix = "url:" + folder + (i == 0 ? "/HotFix_Kestrel.dll" : "/HotFix_Kestrel.pdb");
        ASSERT_GT(errors[i].size(), suffix.size());
        EXPECT_EQ(errors[i].substr(errors[i].size() - suffix.size()), suffix) << errors[i];
    }
    EXPECT_NE(errors[2].find("assembly image HotFix_Kestrel.dll is empty"), std::string::npos) << errors[2];
    EXPECT_FALSE(log->Contains("启动 HotFix_Main"));
    Frame(); // the host runs on
}

TEST_F(HotFixLoadTest, CorruptImageOrForeignSymbolsFailTheLoadAndNothingIsEntered) {
    domain = Domain::Create("hotfix");
    Bytes dll = Managed("HotFix_Kestrel.dll");
    Bytes corrupt(dll.begin(), dll.begin() + static_cast<long>(dll.size() / 3));
    EXPECT_THROW(HotFixHost::LoadAndEnter(*domain, corrupt, {}), engine::mono::LoadError);
    EXPECT_THROW(HotFixHost::LoadAndEnter(*domain, dll, Managed("HotFix_Test.pdb")), engine::mono::LoadError);
    EXPECT_FALSE(log->Contains("启动 HotFix_Main"));
}

TEST_F(HotFixLoadTest, AssemblyWithoutRecMsgHandlerDropsMessages) {
    domain = Domain::Create("hotfix");
    HotFixHost::LoadAndEnter(*domain, Managed("HotFix_NoRecMsg.dll"), Managed("HotFix_NoRecMsg.pdb"));
    EXPECT_TRUE(log->Contains("NoRecMsg.init Main"));
    log->Clear();
    HotFixHost::recMsgHandler(Bytes{1, 2, 3});
    HotFixHost::ZegoZBLoginRoom();
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(HotFixLoadTest, ForwardersReachTheEntryClass) {
    domain = Domain::Create("hotfix");
    HotFixHost::LoadAndEnter(*domain, Managed("HotFix_Kestrel.dll"), Managed("HotFix_Kestrel.pdb"));
    log->Clear();
    HotFixHost::recMsgHandler(Bytes(10, 7));
    HotFixHost::ZegoZBLoginRoom();
    HotFixHost::ZegoGZLoginRoom();
    HotFixHost::onAnimationEventHandler("hit");
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"HotFix_Main.recMsgHandler 10 bytes, #1",
                                                      "HotFix_Main.zegoZBLoginRoomHandler",
                                                      "HotFix_Main.zegoGZLoginRoomHandler",
                                                      "HotFix_Main.AnimationEventLogic hit"}));
    // Animation events reach hot-fix code only while Main exists.
    engine::Object::DestroyImmediate(mainObject);
    HotFixHost::onAnimationEventHandler("late");
    EXPECT_FALSE(log->Contains("HotFix_Main.AnimationEventLogic late"));
}

TEST_F(HotFixLoadTest, ExceptionInRecMsgHandlerIsLoggedWithStackAndLoopGoesOn) {
    Enter();
    HotFixHost::recMsgHandler({});
    const auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("hot-fix exception in HotFix_Kestrel.HotFix_Main.recMsgHandler: "
                              "System.FormatException: empty message\n",
                              0),
              0u)
        << errors[0];
    EXPECT_NE(errors[0].find("HotFixTestMain.cs:"), std::string::npos);
    HotFixHost::recMsgHandler({9});
    Frame();
    EXPECT_EQ(Probe(), "msg:1");
}

TEST_F(HotFixLoadTest, WaitForDebugWaitsForADebugger) {
    domain = Domain::Create("hotfix");
    domain->LoadAssembly(Managed("HotFix_Kestrel.dll"), {}, "HotFix_Kestrel.dll");
    HotFixHost::MainComponent()->StartTask(HotFixHost::WaitForDebug(), "WaitForDebug");
    engine->StepFor(3);
    EXPECT_FALSE(log->Contains("启动 HotFix_Main"));
}

TEST_F(HotFixLoadTest, ASecondLoadReplacesTheDomainAndOldComponentsGoQuiet) {
    Enter();
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    Call("Calls", "AddCounter", {Wrap(holder)});
    auto second = Domain::Create("hotfix2");
    HotFixHost::LoadAndEnter(*second, Managed("HotFix_Kestrel.dll"), {});
    domain = second; // the old domain unloads here
    Frame();
    Frame();
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
    EXPECT_EQ(engine::mono::Runtime::CurrentDomain(), second.get());
}

} // namespace
} // namespace hotfix::testing
