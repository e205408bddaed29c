// The IL runtime at its boundary: loading images and symbols, calls by name, managed
// exceptions, domain replacement.
#include "tests/engine/mono/ManagedFixture.h"

#include "engine/core/GameObject.h"

namespace engine::mono::testing {
namespace {

using RuntimeTest = ManagedTest;

// Covers both ways in: through a domain object, and through Runtime, which is given no domain and
// uses the current one. Echo sends non-ASCII text out and back, so a wrong conversion in either
// direction would show.
TEST_F(RuntimeTest, CallsStaticMethodsByNameAndArgumentCount) {
    LoadTestDomain();
    EXPECT_EQ(domain->CallStatic("HotFixTest.Calls", "Add", {2, 40}).Int(), 42);
    EXPECT_EQ(domain->CallStatic("HotFixTest.Calls", "Echo", {"缓存 ok"}).Text(), "缓存 ok");
    EXPECT_EQ(Runtime::CallStatic("HotFix_Kestrel.HotFix_Main", "GetToken", {}).Text(), "t-42");
    EXPECT_EQ(Runtime::CallStatic("HotFix_Kestrel.HotFix_Main", "GetUid", {}).Int(), 42);
}

TEST_F(RuntimeTest, MissingTypeOrMethodOrArityIsASilentNoOp) {
    LoadTestDomain();
    EXPECT_TRUE(domain->CallStatic("HotFixTest.Nope", "Add", {1, 2}).Empty());
    EXPECT_TRUE(domain->CallStatic("HotFixTest.Calls", "Nope", {}).Empty());
    // Add exists, but with two parameters. The lookup goes by argument count too, so one argument
    // finds no method.
    EXPECT_TRUE(domain->CallStatic("HotFixTest.Calls", "Add", {1}).Empty());
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(RuntimeTest, ManagedExceptionIsLoggedWithMessageAndStack) {
    LoadTestDomain();
    bool failed = false;
    Method m = domain->FindStatic("HotFixTest.Calls", "Throw", 0);
    // The exception does not cross into C++: the flag tells the caller, and the log gets the text.
    m.Invoke(nullptr, {}, &failed);
    EXPECT_TRUE(failed);
    auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // A reverse search started at position 0 can only match there, so a result of 0 means "starts
    // with". The stack follows the message line and is checked separately.
    EXPECT_EQ(errors[0].rfind(
                  "hot-fix exception in HotFixTest.Calls.Throw: System.ArgumentException: boom direct\n", 0),
              0u)
        << errors[0];
    // Symbols were loaded, so the stack names the source line.
    EXPECT_NE(errors[0].find("HotFixTest.cs:"), std::string::npos) << errors[0];
}

// The managed method calls back into the host before it throws. The last error must be the one
// thrown after that call, and the plain Add at the end shows that managed calls still work.
TEST_F(RuntimeTest, ExceptionAfterAHostCallThatRanManagedCode) {
    LoadTestDomain();
    GameObject* go = GameObject::Create("Holder");
    MonoObject* wrapped = Wrap(go);
    ASSERT_NE(wrapped, nullptr);
    domain->CallStatic("HotFixTest.Calls", "GetThenThrow", {wrapped});
    auto errors = log->Texts(LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("boom after host call"), std::string::npos) << errors.back();
    EXPECT_EQ(domain->CallStatic("HotFixTest.Calls", "Add", {1, 1}).Int(), 2);
}

TEST_F(RuntimeTest, BadImagesGiveClearErrors) {
    domain = Domain::Create("bad");
    // The inner try checks the message and rethrows, because EXPECT_THROW sees only what leaves
    // its block.
    EXPECT_THROW(
        {
            try {
                domain->LoadAssembly({}, {}, "HotFix_Kestrel.dll");
            } catch (const LoadError& e) {
                EXPECT_STREQ(e.what(), "assembly image HotFix_Kestrel.dll is empty");
                throw;
            }
        },
        LoadError);
    // Not empty, so it gets past the check above and has to be refused for its content.
    Bytes junk(4096, 0x5a);
    try {
        domain->LoadAssembly(junk, {}, "HotFix_Kestrel.dll");
        FAIL() << "junk loaded";
    } catch (const LoadError& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("assembly image HotFix_Kestrel.dll is not a valid IL assembly", 0),
            0u)
            << e.what();
    }
    // Symbols of another assembly.
    try {
        // The image itself is valid here, and so is the symbol file; only the pairing is wrong.
        domain->LoadAssembly(Managed("HotFix_Kestrel.dll"), Managed("HotFix_NoRecMsg.pdb"),
                             "HotFix_Kestrel.dll");
        FAIL() << "mismatched symbols accepted";
    } catch (const LoadError& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("symbols of HotFix_Kestrel.dll belong to another build of it", 0), 0u)
            << e.what();
    }
    try {
        domain->LoadAssembly(Managed("HotFix_Kestrel.dll"), Bytes{1, 2, 3}, "HotFix_Kestrel.dll");
        FAIL() << "junk symbols accepted";
    } catch (const LoadError& e) {
        EXPECT_STREQ(e.what(), "symbols of HotFix_Kestrel.dll are not a symbol file (3 bytes)");
    }
    // The domain is still usable after the failures.
    domain->LoadAssembly(Managed("HotFix_Kestrel.dll"), Managed("HotFix_Kestrel.pdb"), "HotFix_Kestrel.dll");
    EXPECT_TRUE(domain->HasSymbols("HotFix_Kestrel.dll"));
    // HotFix_Test.dll answers 42 to the same call, so 10001 shows that the code of this assembly
    // ran.
    EXPECT_EQ(domain->CallStatic("HotFix_Kestrel.HotFix_Main", "GetUid", {}).Int(), 10001);
}

TEST_F(RuntimeTest, NewDomainReplacesTheOldOneAndHandlesOfTheOldGoQuiet) {
    LoadTestDomain();
    MonoObject* item = domain->CallStatic("HotFixTest.Calls", "MakeItem", {3}).Object();
    // The handle is tied to the state of the first domain, which is why it can tell later that
    // this domain is gone.
    GcHandle kept(item, domain->State());
    ASSERT_TRUE(kept);
    auto second = Domain::Create("second");
    // Symbols are optional: empty bytes load the image without them, unlike the three junk bytes
    // refused in the test above.
    second->LoadAssembly(Managed("HotFix_NoRecMsg.dll"), {}, "HotFix_NoRecMsg.dll");
    // The second domain is current from its creation, while the first is still loaded.
    EXPECT_EQ(Runtime::CurrentDomain(), second.get());
    domain.reset(); // unloads the first
    EXPECT_FALSE(kept);
    EXPECT_FALSE(kept.DomainAlive());
    // The stub without GetUid: nothing happens.
    EXPECT_TRUE(Runtime::CallStatic("HotFix_Kestrel.HotFix_Main", "GetUid", {}).Empty());
    // With no domain left, a call by name still gives an empty value, just as a missing method
    // does.
    second.reset();
    EXPECT_EQ(Runtime::CurrentDomain(), nullptr);
    EXPECT_TRUE(Runtime::CallStatic("HotFix_Kestrel.HotFix_Main", "GetUid", {}).Empty());
}

TEST_F(RuntimeTest, DebuggerAgentIsOffUnlessAsked) {
    // The fixture initializes the runtime with the host assembly path alone, so these are the
    // defaults.
    EXPECT_FALSE(Runtime::Settings().debuggerAgent);
    EXPECT_FALSE(Runtime::DebuggerAttached());
}

} // namespace
} // namespace engine::mono::testing
