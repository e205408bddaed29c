// The registration sequence and the converters from hot-fix callbacks to host callbacks.
#include "tests/hotfix/HotFixFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/gfx/VideoPlayer.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UIWrapContent.h"
#include "hotfix/Converters.h"

#include <algorithm>
#include <thread>

namespace hotfix::testing {
namespace {

using engine::LogLevel;
// Adds a writing form of Probe to the reading one. Host-side results go through the hot-fix Probe
// class, so they land in the same list as the lines the callbacks write, in the order they
// happened.
class RegistrationTest : public HotFixTest {
protected:
    // What the host side read back, written to the probe beside the callbacks' own lines.
    void Probe(const std::string& text) { Call("Probe", "Add", {text}); }
    // Declaring Probe(text) hides the inherited Probe() from this class and its tests, so the
    // reading form has to be declared again.
    std::string Probe() { return HotFixTest::Probe(); }
};

TEST_F(RegistrationTest, StepsRunInTheirFixedOrder) {
    // Cleared before Enter, so the signatures found by IsRegistered further down were registered
    // by this run and are not left from an earlier test.
    DelegateManager::Clear();
    Enter();
    // The registrations ran before the entry: init could hand a callback to the host.
    EXPECT_EQ(domain->CallStatic(HotFixHost::kEntryType, "HandOverAtInit", {}).Text(), "handed over");
    // Every callback shape the host registers can be handed over, each under the
    // signature the hot-fix delegate really has.
    const int count = Call("Registrations", "Count").Int();
    // This gives 59, one less than the 60 signature steps counted below.
    EXPECT_EQ(count, 38 - 1 + 22); // (host object) and (object) are one shape
    // The steps besides the delegate signatures, in order, and the signatures' counts.
    std::vector<std::string> landmarks = {"json mapper",
                                          "adaptor BehaviourAdaptor",
                                          "adaptor MessageAdaptor",
                                          "adaptor AsyncStateMachineAdaptor",
                                          "value type Kestrel.Vector3",
                                          "value type Kestrel.Quaternion",
                                          "value type Kestrel.Vector2",
                                          "adaptor EnumeratorAdaptor"};
    // The converters are registered in two runs, 0 to 8 and 9 to 19, with the component
    // redirections between them. A new converter changes these bounds and also the case table of
    // the next test.
    for (int n = 0; n <= 8; ++n)
        landmarks.push_back("converter " + std::to_string(n));
    landmarks.push_back("redirect AddComponent");
    landmarks.push_back("redirect GetComponent");
    for (int n = 9; n <= 19; ++n)
        landmarks.push_back("converter " + std::to_string(n));
    landmarks.push_back("call bindings");
    const std::vector<std::string>& steps = InitializeInterpreter::Steps();
    std::vector<std::string> seen;
    int methods = 0, functions = 0;
    // Signature steps are only counted, and the others must match the landmarks exactly. With 31
    // landmarks, 38 methods and 22 functions that accounts for 91 steps. Where a signature step
    // stands among the others is not checked here, apart from index 4 below.
    for (const std::string& step : steps) {
        if (step.starts_with("method "))
            ++methods;
        else if (step.starts_with("function "))
            ++functions;
        else
            seen.push_back(step);
    }
    EXPECT_EQ(seen, landmarks);
    EXPECT_EQ(methods, 38);
    EXPECT_EQ(functions, 22);
    ASSERT_GT(steps.size(), 4u);
    // Index 0 is the json mapper and 1 to 3 are the adaptors, so the first signature has index 4.
    EXPECT_EQ(steps[4], "function () => Kestrel.IMessage"); // right after the adaptors
    for (int i = 0; i < count; ++i) {
        engine::mono::ManagedObject* callback = Call("Registrations", "At", {i}).Object();
        // The signature is read from the callback object itself, so the lookup uses the delegate's
        // real type and not a name the test supplies.
        const std::string signature = DelegateManager::SignatureOf(callback);
        EXPECT_TRUE(DelegateManager::IsRegistered(signature)) << "#" << i << " " << signature;
    }
    // A shape nobody registered cannot.
    try {
        // The expected signature is the callback's own, so the refusal is about the missing
        // registration and not about a mismatch. A mismatch has a different message, checked in
        // CallbackOfAnotherSignatureIsAnInvalidCastAtHandOver.
        DelegateManager::Expect(Call("Registrations", "Unregistered").Object(), "void(System.Double)");
        FAIL() << "handed over";
    } catch (const InvalidCastError& e) {
        EXPECT_STREQ(e.what(), "callback signature void(System.Double) is not registered");
    }
    // The component redirections are in place: a hot-fix class lives on a scene object.
    engine::GameObject* go = engine::GameObject::Create("Holder");
    // AddCounter returns an object whose class is the hot-fix one, so the redirected call hands
    // back the hot-fix instance and not the host component that carries it.
    EXPECT_EQ(engine::mono::ClassName(Call("Calls", "AddCounter", {Wrap(go)}).Object()),
              "HotFixTest.Counter");
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

// Each converter, handed the hot-fix callback of its signature, gives a host callback
// that passes the host's arguments through unchanged and returns the callback's result.
TEST_F(RegistrationTest, EveryConverterPassesItsArgumentsToTheHotFixCallback) {
    Enter();
    engine::GameObject* go = engine::GameObject::Create("Cell");
    auto* player = go->AddComponent<engine::VideoPlayer>();
    auto item = [&](int rank) { return Call("Calls", "MakeItem", {rank}).Object(); };
    auto ping = [&](int size) { return Call("ConverterCallbacks", "MakePing", {size}).Object(); };
    using Run = std::function<void(engine::mono::ManagedObject*)>;
    // The position in this table is the converter's number: the loop below passes it to Make and
    // to WrappedSignature, so entries can't be reordered. Converters that return a value (2, 9, 15
    // and 17) have the host write the result to the probe. For example, comparing ranks 5 and 2
    // gives 3, and sizes 1 and 4 give -3.
    const std::vector<std::pair<Run, std::string>> cases = {
        {[&](auto* c) { Converters::ToClickBoolEvent(c)(go, true); }, "0:Cell:True"},
        {[&](auto* c) { Converters::ToClickEvent(c)(go); }, "1:Cell"},
        {[&](auto* c) { Probe("2:" + std::to_string(Converters::ToObjectComparison(c)(item(5), item(2)))); },
         "2:3"},
        {[&](auto* c) { Converters::ToUIAction(c)(); }, "3"},
        {[&](auto* c) {
             Converters::ToCameraMoveEvent(c)({1.5f, -2});
         },
         "4:(1.5, -2.0)"},
        {[&](auto* c) {
             Converters::ToClickVectorEvent(c)(go, {0, 3});
         },
         "5:Cell(0.0, 3.0)"},
        {[&](auto* c) { Converters::ToEventDelegateCallback(c)(); }, "6"},
        {[&](auto* c) {
             // The fields have different values, so a swapped or dropped one changes the text: the
             // first comes back after the @, then the flag and the number.
             Converters::ToTrackEntryEvent(c)({2, "attack", true, 0.75f});
         },
         "7:attack@2:True:0.75"},
        {[&](auto* c) {
             // The second argument brings its own name, integer, float, string and float, which
             // are printed in that order after the slash. The Chinese string shows that text other
             // than ASCII gets across intact.
             Converters::ToTrackEntryDataEvent(c)({1, "walk", false, 0}, {"footstep", 4, 0.5f, "左", 1.25f});
         },
         "8:walk@1/footstep:4:0.5:左:1.25"},
        {[&](auto* c) { Probe("9:" + std::to_string(Converters::ToMessageComparison(c)(ping(1), ping(4)))); },
         "9:-3"},
        {[&](auto* c) { Converters::ToScrollDragNotification(c)(); }, "10"},
        {[&](auto* c) { Converters::ToWrapContentInitializer(c)(go, 3, -7); }, "11:Cell:3:-7"},
        {[&](auto* c) { Converters::ToRecycleItemRefresh(c)(go, 12); }, "12:Cell:12"},
        {[&](auto* c) { Converters::ToVideoPlayerEvent(c)(player); }, "13:Cell:True"},
        {[&](auto* c) { Converters::ToTweenCallback(c)(); }, "14"},
        {[&](auto* c) {
             auto above1 = Converters::ToObjectPredicate(c);
             // This line is formatted in C++, hence "true" and "false" in lower case. Lines
             // written by hot-fix code have "True", as in case 0.
             Probe(fmt::format("15:{}:{}", above1(item(2)), above1(item(1))));
         },
         "15:true:false"},
        {[&](auto* c) {
             // A thread start runs on a thread of its own.
             std::thread worker(Converters::ToThreadStart(c));
             // The join makes sure the callback has written its line before the loop reads the
             // probe. A std::thread destroyed without being joined would also end the process.
             worker.join();
         },
         "16"},
        {[&](auto* c) { Probe(fmt::format("17:{}", Converters::ToTweenFloatGetter(c)())); }, "17:2.5"},
        {[&](auto* c) { Converters::ToTweenFloatSetter(c)(0.25f); }, "18:0.25"},
        {[&](auto* c) { Converters::ToWaitCallback(c)(item(9)); }, "19:9"},
    };
    ASSERT_EQ(cases.size(), 20u);
    for (size_t n = 0; n < cases.size(); ++n) {
        // Clears the line of the previous converter, so the comparison below sees the output of
        // this one alone.
        Call("Probe", "Clear");
        engine::mono::ManagedObject* callback =
            Call("ConverterCallbacks", "Make", {static_cast<int>(n)}).Object();
        // Checks the callback's signature against the one the converter declares before it is
        // used, so a wrong pairing in the test assembly is reported as such.
        EXPECT_EQ(DelegateManager::SignatureOf(callback), Converters::WrappedSignature(static_cast<int>(n)));
        cases[n].first(callback);
        EXPECT_EQ(Probe(), cases[n].second) << "converter " << n;
    }
    // 7, 8 and 13 take their own types, not any object.
    EXPECT_THROW(Converters::ToTrackEntryEvent(Call("ConverterCallbacks", "Make", {19}).Object()),
                 InvalidCastError);
    EXPECT_THROW(Converters::ToVideoPlayerEvent(Call("ConverterCallbacks", "Make", {19}).Object()),
                 InvalidCastError);
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

TEST_F(RegistrationTest, ClickHandlerThroughConverter1GetsTheClickedObject) {
    Enter();
    Converters::ClickEvent onClick = Converters::ToClickEvent(Call("Calls", "MakeClick").Object());
    engine::GameObject* button = engine::GameObject::Create("确定Button");
    onClick(button);
    // The press handler goes through converter 0, which adds the bool to the clicked object.
    Converters::ClickBoolEvent onPress = Converters::ToClickBoolEvent(Call("Calls", "MakePress").Object());
    onPress(button, true);
    EXPECT_EQ(Probe(), "clicked:确定Button,press:确定Button:True");
}

TEST_F(RegistrationTest, HotFixCodeAssignsListenerHandlersThatTheWidgetsCall) {
    Enter();
    engine::GameObject* button = engine::GameObject::Create("StartButton");
    Call("Calls", "ListenClicks", {Wrap(button)});
    // The test never adds a listener to the button. ListenClicks has to attach it from hot-fix
    // code, and the component must then be visible to the host's own lookup.
    auto* listener = button->GetComponent<engine::UIEventListener>();
    ASSERT_NE(listener, nullptr);
    // Called directly, in the place of the UI input. Neither call names the object, so the
    // StartButton in the probe comes from the listener passing its own game object to the handler.
    listener->OnClick();
    listener->OnDrag({2, -1});
    EXPECT_EQ(Probe(), "clicked:StartButton,drag:StartButton(2.0, -1.0)");
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

TEST_F(RegistrationTest, HotFixHandlersReachTheWidgetsThroughTheirConverters) {
    // The component registry is shared by the tests of a process, so the UI components are
    // registered only if an earlier test has not done it. UIButton serves as the sign for the
    // whole set.
    if (!engine::ComponentRegistry::IsRegistered("UIButton"))
        engine::RegisterUiComponents(); // as the client does at start-up
    Enter();
    engine::GameObject* buttonObject = engine::GameObject::Create("OK");
    auto* button = buttonObject->AddComponent<engine::UIButton>();
    engine::GameObject* list = engine::GameObject::Create("List");
    auto* wrap = list->AddComponent<engine::UIWrapContent>();
    engine::GameObject* fade = engine::GameObject::Create("Fade");
    auto* tween = fade->AddComponent<engine::TweenAlpha>();
    engine::GameObject* item = engine::GameObject::Create("Item7");
    Call("Calls", "WireWidgets", {Wrap(buttonObject), Wrap(list), Wrap(fade)});
    // Stops here if the wiring failed, before the delegates below are called without handlers. The
    // front() is evaluated only when the check fails, so it is not reached with an empty list.
    ASSERT_TRUE(log->Texts(LogLevel::Error).empty()) << log->Texts(LogLevel::Error).front();
    button->onClick();                      // converter 3
    engine::UICamera::onMouseMove({3, -1}); // converter 4
    wrap->onInitializeItem(item, 2, 40);    // converter 11
    tween->onFinished();                    // converter 14
    EXPECT_EQ(Probe(), "button,move(3.0, -1.0),item:Item7:2:40,tweened");
    // onMouseMove is static and outlives this test. Left in place, the handler would still point
    // into this test's hot-fix code when a later test moves the mouse.
    engine::UICamera::onMouseMove.Clear();
}

// The signature is compared when the callback is converted, so a wrong one fails at the hand-over
// and not at the first click. The message names both the signature given and the one expected.
TEST_F(RegistrationTest, CallbackOfAnotherSignatureIsAnInvalidCastAtHandOver) {
    Enter();
    engine::mono::ManagedObject* wrong = Call("Calls", "MakeWrongClick").Object();
    try {
        Converters::ToClickEvent(wrong);
        FAIL() << "converted";
    } catch (const InvalidCastError& e) {
        EXPECT_STREQ(e.what(), "Specified cast is not valid: a void(System.Int32) callback where "
                               "void(Kestrel.GameObject) is expected");
    }
    EXPECT_THROW(Converters::ToTweenFloatSetter(Call("Calls", "MakeClick").Object()), InvalidCastError);
    // A null callback is refused in the same way and doesn't become an empty host callback.
    EXPECT_THROW(Converters::ToUIAction(nullptr), InvalidCastError);
}

TEST_F(RegistrationTest, SortThroughConverter2OrdersHotFixObjects) {
    Enter();
    Converters::ObjectComparison compare =
        Converters::ToObjectComparison(Call("Calls", "MakeCompare").Object());
    std::vector<engine::mono::ManagedObject*> items;
    for (int rank : {3, 1, 4, 2})
        items.push_back(Call("Calls", "MakeItem", {rank}).Object());
    // The hot-fix comparison gives a negative, zero or positive number, while std::sort wants a
    // strict "less than". Testing for < 0 provides that, as equal items give 0 and so neither
    // comes before the other.
    std::sort(
        items.begin(), items.end(),
        [&](engine::mono::ManagedObject* a, engine::mono::ManagedObject* b) { return compare(a, b) < 0; });
    std::vector<int> ranks;
    // The host can't see into a hot-fix object, so the ranks are read back through RankOf.
    for (engine::mono::ManagedObject* item : items)
        ranks.push_back(Call("Calls", "RankOf", {item}).Int());
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RegistrationTest, TweenSetterReceivesEveryValueAndGetterAndPredicateReturnResults) {
    Enter();
    Converters::TweenFloatSetter set = Converters::ToTweenFloatSetter(Call("Calls", "MakeSetter").Object());
    // Steps of a quarter are exact in a float, so the five values from 0 to 1 print without
    // rounding digits and can be compared as text.
    for (int step = 0; step <= 4; ++step)
        set(step * 0.25f);
    EXPECT_EQ(Probe(), "set:0,set:0.25,set:0.5,set:0.75,set:1");
    EXPECT_FLOAT_EQ(Converters::ToTweenFloatGetter(Call("Calls", "MakeGetter").Object())(), 2.5f);
    Converters::ObjectPredicate above1 =
        Converters::ToObjectPredicate(Call("Calls", "MakePredicate").Object());
    EXPECT_TRUE(above1(Call("Calls", "MakeItem", {2}).Object()));
    EXPECT_FALSE(above1(Call("Calls", "MakeItem", {1}).Object()));
    Converters::TweenCallback done = Converters::ToTweenCallback(Call("Calls", "MakeAction").Object());
    done();
    // The probe was not cleared in between, so the earlier values are still listed. The getter and
    // the predicate add no line, and "action" follows directly.
    EXPECT_EQ(Probe(), "set:0,set:0.25,set:0.5,set:0.75,set:1,action");
}

TEST_F(RegistrationTest, ExceptionInACallbackIsLoggedAndGivesTheDefault) {
    Enter();
    Converters::ObjectComparison compare =
        Converters::ToObjectComparison(Call("Calls", "MakeCompare").Object());
    engine::mono::ManagedObject* item = Call("Calls", "MakeItem", {1}).Object();
    // The exception stays out of the host: the call returns 0, the default of the result type, and
    // the error goes to the log. To a comparison 0 means equal, so a sort would carry on with the
    // two items as if they were the same.
    EXPECT_EQ(compare(item, nullptr), 0); // dereferences null inside
    const auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("System.NullReferenceException"), std::string::npos) << errors[0];
}

} // namespace
} // namespace hotfix::testing

namespace hotfix::testing {
namespace {

TEST_F(RegistrationTest, JsonMapperMapsHotFixTypes) {
    Enter();
    const std::string text =
        R"({"name":"阿尔","level":7,"speed":1.5,"job":3,"online":true,"skills":[1,2],)"
        R"("pets":{"cat":{"name":"咪","level":1}},"slots":[4,5,6],"extra":{"x":[null]}})";
    // Job 3 comes out as the enum name Knight, the nested pet is reached through its key, and the
    // last 3 is the number of slots. The "extra" member is passed over without an error.
    EXPECT_EQ(Call("Json", "Describe", {text}).Text(), "阿尔/7/Knight/True/2/咪/3");
    // Members missing from the input come back with their defaults, 0 for speed and null for
    // skills, pets and slots. The output follows an order of its own, with online last, and the
    // escaped quote in the name survives both directions.
    EXPECT_EQ(
        Call("Json", "RoundTrip", {R"({"name":"a\"b","level":2,"job":0,"online":false})"}).Text(),
        R"({"name":"a\"b","level":2,"speed":0,"job":0,"skills":null,"pets":null,"slots":null,"online":false})");
    EXPECT_TRUE(log->Texts(engine::LogLevel::Error).empty());
    // A string where a number belongs throws inside hot-fix code, so Call returns an empty value
    // and the logged error gives the path, $.level. The log was checked to be empty just before,
    // so the one error counted below belongs to this call.
    EXPECT_TRUE(Call("Json", "RoundTrip", {R"({"name":"x","level":"high"})"}).Empty());
    const auto errors = log->Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Kestrel.JsonException: $.level: expected a number"), std::string::npos)
        << errors[0];
}

} // namespace
} // namespace hotfix::testing
