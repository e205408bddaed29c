// The registration sequence and the converters from hot-fix callbacks to host callbacks.
#include "tests/hotfix/HotFixFixture.h"

#include "engine/ui/UIEventListener.h"
#include "hotfix/Converters.h"

#include <algorithm>

namespace hotfix::testing {
namespace {

using engine::LogLevel;
using RegistrationTest = HotFixTest;

TEST_F(RegistrationTest, StepsRunInTheirFixedOrder) {
    Enter();
    const auto& steps = InitializeInterpreter::Steps();
    const std::vector<std::string> order = {
        "json mapper",
        "adaptor BehaviourAdaptor",
        "adaptor MessageAdaptor",
        "adaptor AsyncStateMachineAdaptor",
        "function () => Kestrel.IMessage",
        "value type Kestrel.Vector3",
        "adaptor EnumeratorAdaptor",
        "method (Kestrel.Behaviour)",
        "converter 0",
        "function (System.Object,System.Object) => System.Int32",
        "converter 8",
        "redirect AddComponent",
        "redirect GetComponent",
        "converter 9",
        "converter 19",
        "method (System.String)",
        "method (System.Int32,System.Int32,System.Int32)",
        "function (System.Collections.Generic.List`1<System.Object>) => System.Boolean",
        "call bindings"};
    size_t at = 0;
    for (const auto& step : order) {
        auto it = std::find(steps.begin() + static_cast<long>(at), steps.end(), step);
        ASSERT_NE(it, steps.end()) << "missing or out of order: " << step;
        at = static_cast<size_t>(it - steps.begin()) + 1;
    }
    EXPECT_EQ(steps.front(), "json mapper");
    EXPECT_EQ(steps.back(), "call bindings");
}

TEST_F(RegistrationTest, ClickHandlerThroughConverter1GetsTheClickedObject) {
    Enter();
    Converters::ClickEvent onClick = Converters::ToClickEvent(Call("Calls", "MakeClick").Object());
    engine::GameObject* button = engine::GameObject::Create("确定Button");
    onClick(button);
    Converters::ClickBoolEvent onPress = Converters::ToClickBoolEvent(Call("Calls", "MakePress").Object());
    onPress(button, true);
    EXPECT_EQ(Probe(), "clicked:确定Button,press:确定Button:True");
}

TEST_F(RegistrationTest, HotFixCodeAssignsListenerHandlersThatTheWidgetsCall) {
    Enter();
    engine::GameObject* button = engine::GameObject::Create("StartButton");
    Call("Calls", "ListenClicks", {Wrap(button)});
    auto* listener = button->GetComponent<engine::UIEventListener>();
    ASSERT_NE(listener, nullptr);
    listener->OnClick();
    listener->OnDrag({2, -1});
    EXPECT_EQ(Probe(), "clicked:StartButton,drag:StartButton(2.0, -1.0)");
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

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
    EXPECT_THROW(Converters::ToUIAction(nullptr), InvalidCastError);
}

TEST_F(RegistrationTest, SortThroughConverter2OrdersHotFixObjects) {
    Enter();
    Converters::ObjectComparison compare =
        Converters::ToObjectComparison(Call("Calls", "MakeCompare").Object());
    std::vector<engine::mono::ManagedObject*> items;
    for (int rank : {3, 1, 4, 2})
        items.push_back(Call("Calls", "MakeItem", {rank}).Object());
    std::sort(
        items.begin(), items.end(),
        [&](engine::mono::ManagedObject* a, engine::mono::ManagedObject* b) { return compare(a, b) < 0; });
    std::vector<int> ranks;
    for (engine::mono::ManagedObject* item : items)
        ranks.push_back(Call("Calls", "RankOf", {item}).Int());
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RegistrationTest, TweenSetterReceivesEveryValueAndGetterAndPredicateReturnResults) {
    Enter();
    Converters::TweenFloatSetter set = Converters::ToTweenFloatSetter(Call("Calls", "MakeSetter").Object());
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
    EXPECT_EQ(Probe(), "set:0,set:0.25,set:0.5,set:0.75,set:1,action");
}

TEST_F(RegistrationTest, ExceptionInACallbackIsLoggedAndGivesTheDefault) {
    Enter();
    Converters::ObjectComparison compare =
        Converters::ToObjectComparison(Call("Calls", "MakeCompare").Object());
    engine::mono::ManagedObject* item = Call("Calls", "MakeItem", {1}).Object();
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
    EXPECT_EQ(Call("Json", "Describe", {text}).Text(), "阿尔/7/Knight/True/2/咪/3");
    EXPECT_EQ(
        Call("Json", "RoundTrip", {R"({"name":"a\"b","level":2,"job":0,"online":false})"}).Text(),
        R"({"name":"a\"b","level":2,"speed":0,"job":0,"skills":null,"pets":null,"slots":null,"online":false})");
    EXPECT_TRUE(log->Texts(engine::LogLevel::Error).empty());
    EXPECT_TRUE(Call("Json", "RoundTrip", {R"({"name":"x","level":"high"})"}).Empty());
    const auto errors = log->Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Kestrel.JsonException: $.level: expected a number"), std::string::npos)
        << errors[0];
}

} // namespace
} // namespace hotfix::testing
