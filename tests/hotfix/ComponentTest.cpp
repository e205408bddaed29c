// Hot-fix classes on scene objects: the add/get-component handlers, the behaviour
// adaptor's forwarding, the scene-placed adapter and the message adaptor.
#include "tests/hotfix/HotFixFixture.h"

#include "engine/core/Physics2D.h"
#include "engine/mono/EngineBindings.h"
#include "hotfix/AdaptHelper.h"
#include "hotfix/AsyncStateMachineAdaptor.h"
#include "hotfix/BehaviourAdaptor.h"
#include "hotfix/HotFixBehaviourAdapter.h"
#include "hotfix/MessageAdaptor.h"

namespace hotfix::testing {
namespace {

using engine::LogLevel;
using ComponentTest = HotFixTest;

TEST_F(ComponentTest, AddedHotFixComponentIsUnconstructedLinkedAndForwarded) {
    Enter();
    engine::GameObject* go = engine::GameObject::Create("Holder");
    engine::mono::ManagedObject* counter = Call("Calls", "AddCounter", {Wrap(go)}).Object();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(engine::mono::ClassName(counter), "HotFixTest.Counter");
    // Zero here and in the "Awake:0" below is the field's cleared value, which shows that the
    // object was allocated without its constructor.
    EXPECT_EQ(Call("Calls", "CounterValue", {counter}).Int(), 0); // constructor not run
    EXPECT_TRUE(Call("Calls", "SameObject", {counter, Wrap(go)}).As<bool>());
    auto* adaptor = go->GetComponent<BehaviourAdaptor>();
    ASSERT_NE(adaptor, nullptr);
    EXPECT_EQ(adaptor->instance.Get(), counter);
    // Wrapping the native adaptor gives the hot-fix object it carries, not a second wrapper, so
    // managed code sees one identity for the component.
    EXPECT_EQ(Wrap(adaptor), counter);
    Frame();
    EXPECT_EQ(Probe(), "Awake:0:Holder,OnEnable,Start,Update");
    engine::Object::DestroyImmediate(go);
    EXPECT_EQ(Probe(), "Awake:0:Holder,OnEnable,Start,Update,OnDestroy");
}

TEST_F(ComponentTest, AddingToAnInactiveObjectReplaysWakeAndEnableAtOnce) {
    Enter();
    engine::GameObject* go = engine::GameObject::Create("Sleeper");
    go->SetActive(false);
    Call("Calls", "AddCounter", {Wrap(go)});
    // No frame has run since the component was added, so both notifications came from the add
    // itself. Start is missing from the trace for the same reason: no frame has reached it.
    EXPECT_EQ(Probe(), "Awake:0:Sleeper,OnEnable");
    // Activation later enables again but never wakes twice.
    go->SetActive(true);
    EXPECT_EQ(Probe(), "Awake:0:Sleeper,OnEnable,OnEnable");
}

TEST_F(ComponentTest, GetComponentFindsHotFixInstancesAndHostTypes) {
    Enter();
    engine::GameObject* go = engine::GameObject::Create("Holder");
    EXPECT_EQ(Call("Calls", "GetCounter", {Wrap(go)}).Object(), nullptr);
    EXPECT_TRUE(Call("Calls", "HasNoUpdate", {Wrap(go)}).As<bool>());
    engine::mono::ManagedObject* first = Call("Calls", "AddCounter", {Wrap(go)}).Object();
    engine::mono::ManagedObject* second = Call("Calls", "AddCounter", {Wrap(go)}).Object();
    EXPECT_NE(first, second);
    // With two counters on the object, the lookup returns the one added first.
    EXPECT_EQ(Call("Calls", "GetCounter", {Wrap(go)}).Object(), first);
    engine::mono::ManagedObject* t = Call("Calls", "GetTransform", {Wrap(go)}).Object();
    // The transform is a host type, so the managed wrapper is matched to its native object by
    // instance ID.
    EXPECT_EQ(engine::mono::InstanceIdOf(t), go->transform()->GetInstanceID());
}

TEST_F(ComponentTest, HotFixClassesThatAreNotBehavioursLiveOnObjectsToo) {
    Enter();
    engine::GameObject* go = engine::GameObject::Create("Holder");
    engine::mono::ManagedObject* plain = Call("Calls", "AddPlain", {Wrap(go)}).Object();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(engine::mono::ClassName(plain), "HotFixTest.Plain");
    auto* adaptor = go->GetComponent<BehaviourAdaptor>();
    ASSERT_NE(adaptor, nullptr);
    EXPECT_EQ(adaptor->instance.Get(), plain);
    EXPECT_EQ(Probe(), "Plain.Awake:0,Plain.OnEnable"); // unconstructed, woken and enabled at once
    Frame();
    Frame();
    // One update for each of the two frames, so a class that is not a behaviour is driven by the
    // frame loop like one that is.
    EXPECT_EQ(Call("Calls", "PlainUpdates", {Wrap(go)}).Int(), 2);
    // A component class that is not a behaviour reaches its object like one.
    EXPECT_EQ(Call("Calls", "AddPart", {Wrap(go)}).Text(), "Holder:True");
    Frame();
    EXPECT_EQ(Probe(), "Plain.Awake:0,Plain.OnEnable,Part.Start on Holder");
    // What cannot have instances is refused, and nothing is added.
    EXPECT_EQ(Call("Calls", "AddUnfinished", {Wrap(go)}).Text(),
              "InvalidOperationException: cannot add component HotFixTest.Unfinished");
    // The two adaptors belong to Plain and Part; the refused class must not leave a third, empty
    // one behind.
    EXPECT_EQ(go->GetComponents<BehaviourAdaptor>().size(), 2u);
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

// Two overlapping boxes, a hot-fix contact handler on the first: one fixed step a frame.
class ContactTest : public HotFixTest {
protected:
    // Both boxes have size 1. A stays at the origin and B is moved to x = 5, well clear of it, and
    // the closing frame lets physics take in that layout before Touch brings them together.
    void Place(const char* handlerClass, bool trigger) {
        Enter();
        a = engine::GameObject::Create("A");
        b = engine::GameObject::Create("B");
        Call("Calls", "AddCollider", {Wrap(a), false, 1.0f});
        Call("Calls", "AddCollider", {Wrap(b), trigger, 1.0f});
        Call("Calls", "AddType", {Wrap(a), std::string("HotFixTest.") + handlerClass});
        b->transform()->SetPosition({5, 0, 0});
        Frame(0.025);
    }
    // At x = 0.5 two boxes of width 1 overlap by half. The first overlapping frame gives the
    // enter, the second the stay, and the frame after B moves back to 5 gives the exit. B ends
    // where Place put it, so Touch can be repeated.
    void Touch() {
        b->transform()->SetPosition({0.5f, 0, 0});
        Frame(0.025);
        Frame(0.025);
        b->transform()->SetPosition({5, 0, 0});
        Frame(0.025);
    }
    engine::GameObject* a = nullptr;
    engine::GameObject* b = nullptr;
};

TEST_F(ContactTest, CollisionHandlersGetTheContactAndTriggerHandlersTheOtherCollider) {
    Place("Bumper", false);
    EXPECT_EQ(Call("Calls", "DescribeCollider", {Wrap(b)}).Text(),
              "BoxCollider2D:False:(1.0, 1.0):(0.0, 0.0)");
    Touch();
    EXPECT_EQ(Probe(), "enter:B/B/A/0.5,stay:B,exit:B");
    // The other side as a trigger.
    Call("Probe", "Clear");
    // B becomes a trigger while the boxes are apart, so the next Touch starts a new contact. The
    // expected trace has an entry for the enter and one for the exit, and none for the second
    // overlapping frame.
    b->GetComponent<engine::BoxCollider2D>()->SetTrigger(true);
    Touch();
    EXPECT_EQ(Probe(), "trigger:B:True:True,untrigger:B");
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

TEST_F(ContactTest, AHandlerThatCannotTakeTheContactIsReportedOnceAndNotCalled) {
    // The handler declares the wrong parameter type. Two touches mean two enters, yet the log must
    // hold exactly one error, so the mismatch is remembered after the first report.
    Place("WrongBumper", false);
    Touch();
    Touch();
    EXPECT_EQ(Probe(), "");
    EXPECT_EQ(log->Texts(LogLevel::Error),
              (std::vector<std::string>{
                  "HotFixTest.WrongBumper.OnCollisionEnter2D takes Kestrel.Collider2D, not the "
                  "Kestrel.Collision2D the host delivers; not called"}));
}

TEST_F(ComponentTest, ClassWithoutUpdateCostsOneLookup) {
    Enter();
    engine::GameObject* go = engine::GameObject::Create("Holder");
    Call("Calls", "AddType", {Wrap(go), "HotFixTest.NoUpdate"});
    for (int i = 0; i < 3; ++i) // past the first fixed step too
        Frame();
    EXPECT_EQ(Probe(), "NoUpdate.Start");
    // The counter is static and shared by the adaptors, so it is read after the warm-up frames,
    // when the lookup for the absent Update has been made. Ten more frames must leave it
    // unchanged.
    const uint64_t lookups = BehaviourAdaptor::LookupCount();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(BehaviourAdaptor::LookupCount(), lookups);
}

TEST_F(ComponentTest, ExceptionsInNotificationsAreLoggedAndTheFrameGoesOn) {
    Enter();
    engine::GameObject* go = engine::GameObject::Create("Holder");
    Call("Calls", "AddType", {Wrap(go), "HotFixTest.Thrower"});
    // The counter is added after the thrower on the same object, so its two updates in the trace
    // show that the exception did not cut off the component behind it.
    Call("Calls", "AddCounter", {Wrap(go)});
    Frame();
    Frame();
    const auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // rfind from position 0 that returns 0 is a prefix test: the message has to start like this,
    // while the managed stack that follows is free to change. The source file name is looked for
    // separately below.
    EXPECT_EQ(errors[0].rfind(
                  "hot-fix exception in HotFixTest.Thrower.Update: System.InvalidOperationException: boom "
                  "in Update\n",
                  0),
              0u)
        << errors[0];
    EXPECT_NE(errors[0].find("HotFixTest.cs:"), std::string::npos);
    EXPECT_EQ(Probe(), "Awake:0:Holder,OnEnable,Start,Update,Update");
}

TEST_F(ComponentTest, ExceptionAfterAHostCallThatRanHotFixCode) {
    Enter();
    engine::GameObject* go = engine::GameObject::Create("Holder");
    Call("Calls", "AddThenThrow", {Wrap(go)});
    // The host call ran Awake and OnEnable in hot-fix code before the caller threw. Both must have
    // completed, the exception must be logged once, and the later Add call shows that the runtime
    // still takes calls.
    EXPECT_EQ(Probe(), "Awake:0:Holder,OnEnable");
    ASSERT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log->Texts(LogLevel::Error)[0].find("boom after host call"), std::string::npos);
    EXPECT_EQ(Call("Calls", "Add", {2, 3}).Int(), 5);
}

TEST_F(ComponentTest, NullReceiverIsANullReference) {
    Enter();
    Call("Calls", "AddToNull");
    ASSERT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log->Texts(LogLevel::Error)[0].find("System.NullReferenceException"), std::string::npos);
}

TEST_F(ComponentTest, SceneAdapterConstructsTheBoundClassAndDrivesIt) {
    Enter();
    engine::GameObject* go = engine::GameObject::Create("Placed");
    // The object is inactive while the adapter is added, so bindClass can be set before the
    // adapter wakes. On an active object the adapter would wake with no class name to bind.
    go->SetActive(false);
    auto* adapter = go->AddComponent<DefaultNamespace::HotFixBehaviourAdapter>();
    adapter->bindClass = "HotFixTest.Bound";
    go->SetActive(true);
    Frame();
    engine::Object::DestroyImmediate(go);
    // Awake reports 7 here, against the 0 of the unconstructed Counter: the adapter runs the
    // constructor, unlike the add-component handler.
    EXPECT_EQ(Probe(), "Bound.Awake:7,Bound.Start,Bound.Update,Bound.OnDestroy");
}

TEST_F(ComponentTest, SceneAdapterWithAnUnloadedClassFailsAndCallsNothing) {
    Enter();
    engine::GameObject* go = engine::GameObject::Create("Placed");
    go->SetActive(false);
    auto* adapter = go->AddComponent<DefaultNamespace::HotFixBehaviourAdapter>();
    adapter->bindClass = "HotFixTest.Missing";
    go->SetActive(true);
    Frame();
    // The direct Bind throws to its caller without logging. The list read after it still holds one
    // error, the one from the activation above.
    EXPECT_THROW(adapter->Bind(*domain), DefaultNamespace::KeyNotFoundError);
    const auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "HotFixBehaviourAdapter on Placed: The given key was not present in the dictionary: hot-fix "
              "type HotFixTest.Missing is not loaded");
    EXPECT_EQ(Probe(), "");
}

TEST_F(ComponentTest, AdaptHelperCachesLookupsAndNamesWhatIsMissing) {
    Enter();
    engine::mono::ManagedClass* ping = domain->FindClass("HotFixTest.Ping");
    AdaptMethod size{"CalculateSize", 0};
    engine::mono::ManagedMethod* m = AdaptHelper::GetMethod(ping, size);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(size.Method, m);
    EXPECT_EQ(AdaptHelper::HostBaseName(ping), "Kestrel.IMessage");
    // A fresh AdaptMethod is needed, since the first one now caches the method found on Ping. The
    // failure text is built from the class, the method, the host base name and the parameter
    // count.
    AdaptMethod missing{"CalculateSize", 0};
    try {
        AdaptHelper::GetMethod(domain->FindClass("HotFixTest.NotAMessage"), missing);
        FAIL() << "found";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(
            e.what(),
            "can't find the method: HotFixTest.NotAMessage.CalculateSize:Kestrel.Behaviour, paramCount=0");
    }
}

TEST_F(ComponentTest, MessageAdaptorRoundTrip) {
    Enter();
    engine::mono::ManagedObject* ping = domain->Construct(domain->FindClass("HotFixTest.Ping"));
    MessageAdaptor message(ping, *domain);
    // The three bytes merged in must be the size reported and the content written out, so this
    // covers byte arrays crossing the managed boundary in both directions.
    message.MergeFrom({1, 2, 3});
    EXPECT_EQ(message.CalculateSize(), 3);
    EXPECT_EQ(message.WriteTo(), (std::vector<uint8_t>{1, 2, 3}));
}

} // namespace
} // namespace hotfix::testing

namespace hotfix::testing {
namespace {

TEST_F(ComponentTest, AsyncStateMachineAdaptorForwardsItsMembers) {
    Enter();
    engine::mono::ManagedObject* machine = domain->Construct(domain->FindClass("HotFixTest.Machine"));
    AsyncStateMachineAdaptor adaptor(machine, *domain);
    EXPECT_TRUE(adaptor.SetStateMachine(machine));
    EXPECT_TRUE(adaptor.MoveNext());
    EXPECT_TRUE(adaptor.MoveNext());
    // The exception does not reach the C++ caller: MoveNext turns it into false, the log gets one
    // error, and the trace stops at the second move.
    EXPECT_FALSE(adaptor.MoveNext()); // throws inside: logged
    EXPECT_EQ(Probe(), "set:True,move:1,move:2");
    ASSERT_EQ(log->Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(log->Texts(engine::LogLevel::Error)[0].find("machine broke"), std::string::npos);
}

} // namespace
} // namespace hotfix::testing
