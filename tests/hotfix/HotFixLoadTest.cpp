// Loading and entering the hot-fix assembly, and the forwarders into it.
#include "tests/hotfix/HotFixFixture.h"

#include "engine/mono/Runtime.h"
#include "hotfix/BehaviourAdaptor.h"

namespace hotfix::testing {
namespace {

using engine::LogLevel;
using engine::mono::Bytes;
using engine::mono::Domain;

using HotFixLoadTest = HotFixTest;

// Matches a whole line, not a part of one, and gives lines.size() when the text is absent. An
// absent line thus ranks after every present one, which the order checks below build on.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text)
            return i;
    return lines.size();
}

// LoadDevelopment is run as a task on Main's component and stepped frame by frame, because its
// fetches finish on another thread. The test then reads the log as a record of the order in which
// things happened.
TEST_F(HotFixLoadTest, DevelopmentModeLoadsAssemblyAndSymbolsThenEnters) {
    domain = Domain::Create("hotfix");
    auto task = HotFixHost::MainComponent()->StartTask(HotFixHost::LoadDevelopment(domain, ManagedDir()),
                                                       "LoadHotFixAssembly");
    ASSERT_TRUE(StepUntilDone(task));
    // One more frame lets the task that init started get as far as its boot line.
    Frame();
    EXPECT_TRUE(domain->HasSymbols("HotFix_Kestrel.dll"));
    const auto lines = log->Texts(LogLevel::Info);
    const size_t start = IndexOf(lines, "启动 HotFix_Main"), init = IndexOf(lines, "HotFix_Main.init Main"),
                 done = IndexOf(lines, "启动 HotFix_Main 完成");
    // Checking that done was found is enough for all three. With 8 lines and no init line, init is
    // 8, and 8 < done fails below; a missing start fails against init in the same way.
    ASSERT_LT(done, lines.size()) << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_LT(start, init);
    EXPECT_LT(init, done);
    // init created a root with a hot-fix component and started a task through Main.
    EXPECT_TRUE(log->Contains("Heartbeat.Awake"));
    EXPECT_TRUE(log->Contains("Heartbeat.Start on HotFixRoot"));
    EXPECT_NE(mainObject->transform()->Find("HotFixRoot"), nullptr);
    // The boot line ends in a frame number that may vary, so only its beginning is compared: rfind
    // with position 0 can match nowhere but at the start.
    bool booted = false;
    for (const auto& l : lines)
        booted = booted || l.rfind("HotFix_Main.boot frame ", 0) == 0;
    EXPECT_TRUE(booted);
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

// Calls LoadAndEnter directly, with no task and empty symbol bytes. Entering is synchronous on
// this path, so init's line is in the log as soon as the call returns.
TEST_F(HotFixLoadTest, PatchedPathLoadsWithoutSymbols) {
    domain = Domain::Create("hotfix");
    HotFixHost::LoadAndEnter(*domain, Managed("HotFix_Kestrel.dll"), {});
    EXPECT_FALSE(domain->HasSymbols("HotFix_Kestrel.dll"));
    EXPECT_TRUE(log->Contains("HotFix_Main.init Main"));
    // Runtime::CallStatic is given no domain, so a right answer also shows that the load left this
    // domain as the one the runtime calls into.
    EXPECT_EQ(engine::mono::Runtime::CallStatic(HotFixHost::kEntryType, "GetUid", {}).Int(), 10001);
}

TEST_F(HotFixLoadTest, FailedDevelopmentFetchIsLoggedAndTheLoadFailureEndsTheTask) {
    domain = Domain::Create("hotfix");
    const std::string folder = ManagedDir() + "/absent";
    auto task = HotFixHost::MainComponent()->StartTask(HotFixHost::LoadDevelopment(domain, folder),
                                                       "LoadHotFixAssembly");
    ASSERT_TRUE(StepUntilDone(task));
    const auto errors = log->Texts(LogLevel::Error);
    // One error for each of the two fetches, then one for loading the empty image. This has to be
    // an ASSERT, since the code below indexes up to errors[2].
    ASSERT_EQ(errors.size(), 3u) << fmt::format("{}", fmt::join(errors, "\n"));
    for (int i = 0; i < 2; ++i) {
        const std::string suffix = "url:" + folder + (i == 0 ? "/HotFix_Kestrel.dll" : "/HotFix_Kestrel.pdb");
        // Guards the subtraction in the next line: the sizes are unsigned, so a shorter error
        // would wrap around and make substr throw. Being strict, it also demands some text before
        // the url.
        ASSERT_GT(errors[i].size(), suffix.size());
        EXPECT_EQ(errors[i].substr(errors[i].size() - suffix.size()), suffix) << errors[i];
    }
    EXPECT_NE(errors[2].find("assembly image HotFix_Kestrel.dll is empty"), std::string::npos) << errors[2];
    EXPECT_FALSE(log->Contains("启动 HotFix_Main"));
    Frame(); // the host runs on
}

// Two separate ways to fail: the first third of an image, and a whole image with the symbols of
// another assembly. Both must throw LoadError before the entry line is logged.
TEST_F(HotFixLoadTest, CorruptImageOrForeignSymbolsFailTheLoadAndNothingIsEntered) {
    domain = Domain::Create("hotfix");
    Bytes dll = Managed("HotFix_Kestrel.dll");
    Bytes corrupt(dll.begin(), dll.begin() + static_cast<long>(dll.size() / 3));
    EXPECT_THROW(HotFixHost::LoadAndEnter(*domain, corrupt, {}), engine::mono::LoadError);
    EXPECT_THROW(HotFixHost::LoadAndEnter(*domain, dll, Managed("HotFix_Test.pdb")), engine::mono::LoadError);
    EXPECT_FALSE(log->Contains("启动 HotFix_Main"));
}

// An entry class may lack the message and login handlers. The forwarders then do nothing, and in
// particular log nothing.
TEST_F(HotFixLoadTest, AssemblyWithoutRecMsgHandlerDropsMessages) {
    domain = Domain::Create("hotfix");
    HotFixHost::LoadAndEnter(*domain, Managed("HotFix_NoRecMsg.dll"), Managed("HotFix_NoRecMsg.pdb"));
    EXPECT_TRUE(log->Contains("NoRecMsg.init Main"));
    // Drops init's lines, so that the empty log below speaks for the two forwarders alone. Entries
    // is checked rather than the error texts, so a mere info line would fail too.
    log->Clear();
    HotFixHost::recMsgHandler(Bytes{1, 2, 3});
    HotFixHost::ZegoZBLoginRoom();
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(HotFixLoadTest, ForwardersReachTheEntryClass) {
    domain = Domain::Create("hotfix");
    HotFixHost::LoadAndEnter(*domain, Managed("HotFix_Kestrel.dll"), Managed("HotFix_Kestrel.pdb"));
    log->Clear();
    // Parentheses matter here: Bytes(10, 7) is ten bytes of value 7, whereas Bytes{10, 7} would be
    // two bytes and log "2 bytes".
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

// The test assembly's entry throws on an empty message. The exception must stop at the boundary as
// one logged error and leave the handler usable.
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
    // The source file name in the stack comes from the symbols, which Enter passes along with the
    // assembly.
    EXPECT_NE(errors[0].find("HotFixTestMain.cs:"), std::string::npos);
    HotFixHost::recMsgHandler({9});
    Frame();
    // The whole probe is compared, so the message that threw must have left no line of its own.
    EXPECT_EQ(Probe(), "msg:1");
}

TEST_F(HotFixLoadTest, WaitForDebugWaitsForADebugger) {
    bool attached = false;
    HotFixHost::SetDebuggerProbe([&] { return attached; });
    domain = Domain::Create("hotfix");
    // Loads without entering, since entering is what WaitForDebug itself has to do once a debugger
    // shows up.
    domain->LoadAssembly(Managed("HotFix_Kestrel.dll"), {}, "HotFix_Kestrel.dll");
    auto task = HotFixHost::MainComponent()->StartTask(HotFixHost::WaitForDebug(), "WaitForDebug");
    // 30 frames of 0.5 s make 15 s of game time, far beyond the one-second delay, so time alone
    // must not cause the entry.
    for (int i = 0; i < 30; ++i)
        Frame(0.5);
    EXPECT_FALSE(log->Contains("启动 HotFix_Main")) << "entered without a debugger";
    attached = true;
    // The wait of one second starts in this frame. The next brings it to 0.5 s, still too early;
    // the two after that reach 1.0 s and 1.5 s, by which time the entry must be done.
    Frame(0.5); // sees the debugger
    Frame(0.5);
    EXPECT_FALSE(log->Contains("启动 HotFix_Main")) << "entered before the second had passed";
    Frame(0.5);
    Frame(0.5);
    EXPECT_TRUE(log->Contains("启动 HotFix_Main 完成"));
    EXPECT_TRUE(log->Contains("HotFix_Main.init Main"));
    EXPECT_TRUE(task.IsDone());
    // The probe captures a local by reference and the host keeps it beyond this test, so it has to
    // be removed before the function returns.
    HotFixHost::SetDebuggerProbe(nullptr);
    // Without a probe the runtime answers: no debugger in a test run.
    EXPECT_FALSE(engine::mono::Runtime::DebuggerAttached());
}

TEST_F(HotFixLoadTest, ASecondLoadReplacesTheDomainAndOldComponentsGoQuiet) {
    Enter();
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    Call("Calls", "AddType", {Wrap(holder), "HotFixTest.Chatter"});
    Frame();
    // Without this check the silence expected later would prove nothing, as a component that never
    // ran is quiet as well.
    ASSERT_TRUE(log->Contains("Chatter.Update")) << "the old component never ran";
    auto* adaptor = holder->GetComponent<BehaviourAdaptor>();
    ASSERT_NE(adaptor, nullptr);
    // Held in its own variable so that the old domain stays alive while the new one is loaded and
    // entered.
    auto second = Domain::Create("hotfix2");
    HotFixHost::LoadAndEnter(*second, Managed("HotFix_Kestrel.dll"), {});
    domain = second; // the old domain unloads here
    log->Clear();
    Frame();
    Frame();
    EXPECT_FALSE(log->Contains("Chatter.Update")) << "the old domain's component still runs";
    // The adaptor is a host component and stays on its object; only its hot-fix instance is gone.
    // The handle must then resolve to null and not to memory of the unloaded domain.
    EXPECT_EQ(adaptor->instance.Get(), nullptr);
    EXPECT_FALSE(adaptor->instance.DomainAlive());
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
    EXPECT_EQ(engine::mono::Runtime::CurrentDomain(), second.get());
    // The new domain is the one that answers.
    EXPECT_EQ(engine::mono::Runtime::CallStatic(HotFixHost::kEntryType, "GetUid", {}).Int(), 10001);
}

// Unlike a corrupt image, these assemblies load, so LoadAndEnter does not throw. The failure is
// reported only through the log, in place of the line that says the entry is complete.
TEST_F(HotFixLoadTest, AnAssemblyThatCannotBeEnteredSaysSoInsteadOfReportingTheEntry) {
    const struct {
        const char* assembly;
        std::string error;
    } cases[] = {
        {"HotFix_NoInit", "启动 HotFix_Main 失败: the hot-fix assembly has no static "
                          "HotFix_Kestrel.HotFix_Main.init(GameObject); the game was not entered"},
        {"HotFix_ThrowingInit", "启动 HotFix_Main 失败: HotFix_Kestrel.HotFix_Main.init threw"},
    };
    for (const auto& c : cases) {
        log->Clear();
        domain = Domain::Create("hotfix");
        HotFixHost::LoadAndEnter(*domain, Managed(std::string(c.assembly) + ".dll"), {});
        EXPECT_TRUE(log->Contains("启动 HotFix_Main")) << c.assembly;
        EXPECT_FALSE(log->Contains("启动 HotFix_Main 完成")) << c.assembly;
        const auto errors = log->Texts(LogLevel::Error);
        ASSERT_FALSE(errors.empty()) << c.assembly;
        // The entry's own line is compared as the last error, because a throwing init puts the
        // exception in the log before it.
        EXPECT_EQ(errors.back(), c.error);
    }
    // The boundary logged what init threw, before the entry's own line.
    const auto errors = log->Texts(LogLevel::Error);
    // The log is cleared at the start of each case, so these are the errors of the last one.
    // HotFix_ThrowingInit must therefore stay at the end of the table.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("System.InvalidOperationException: no game data"), std::string::npos)
        << errors[0];
}

} // namespace
} // namespace hotfix::testing
