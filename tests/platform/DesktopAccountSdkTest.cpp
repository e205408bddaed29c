// The desktop stand-in for the Java side: answers by method name to the object carrying
// Main after the configured delay, and its settings file.
#include "platform/DesktopAccountSdk.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "platform/JavaBridge.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using CoolFramework::DesktopAccountSdk;
using CoolFramework::JavaBridge;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Records every callback of the account SDKs it receives.
class Receiver : public engine::Behaviour {
public:
    // One entry per callback as "method|text", in order of arrival, so a test can compare names,
    // texts and order at once.
    std::vector<std::string> got;
    void Awake() override {
        // The lambda copies the pointer m, not the characters. That is enough, because string
        // literals live as long as the program, while the list they are looped from does not.
        for (const char* m :
             {"onPlumeSdkLoginSuccess", "onPlumeSdkLoginFail", "onSDKLoginSuccess", "onSDKLoginFail", "onLog",
              "onWRENSDKLoginSuccess", "onWRENSDKLoginFail", "onWRENLogout"})
            RegisterMessage(
                m, [this, m](const std::string& text) { got.push_back(std::string(m) + "|" + text); });
    }
};

class DesktopAccountSdkTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        Open();
        // The SDK is a single shared instance, so answers, requests and pending messages of an
        // earlier test have to be cleared here.
        sdk.Reset();
        // The object must be called "Main": answers are delivered by object name, and that is the
        // target until a test changes it.
        receiver = engine::GameObject::Create("Main")->AddComponent<Receiver>();
    }
    void TearDown() override {
        sdk.Reset();
        EngineFixture::TearDown();
    }
    // Turns seconds into 60ths and runs that many frames. Adding 0.5 before the cast rounds to the
    // nearest count, so 0.4 gives 24 and 1.0 / 60 gives 1 even if the product falls slightly
    // short.
    void Seconds(double s) {
        const int frames = static_cast<int>(s * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            Frame();
        }
    }
    // Takes the same way as a real request: a new activity object from the bridge, then a call by
    // method name. The result of Call is dropped; tests that need it call the bridge themselves.
    void Request(const char* method) {
        JavaBridge::Current().NewObject(JavaBridge::kPlayerActivityClass)->Call(method);
    }

    DesktopAccountSdk& sdk = DesktopAccountSdk::Instance();
    Receiver* receiver = nullptr;
};

TEST_F(DesktopAccountSdkTest, AnswersArriveAfterTheDelayByMethodName) {
    sdk.answers().delaySeconds = 0.5;
    Request("sendLoginMessage");
    // With a delay of 0.5 s, 24 frames (0.4 s) are too few and the 12 that follow bring the total
    // to 0.6 s, so the answer must come within the second step.
    Seconds(0.4);
    EXPECT_THAT(receiver->got, IsEmpty());
    Seconds(0.2);
    EXPECT_THAT(receiver->got, ElementsAre("onPlumeSdkLoginSuccess|10001"));
}

TEST_F(DesktopAccountSdkTest, EachAnswerGivesItsCallback) {
    using PA = DesktopAccountSdk::PlumeAnswer;
    using WA = DesktopAccountSdk::WrenAnswer;
    sdk.answers().delaySeconds = 0;
    sdk.answers().token = "tok";
    // Each row lists the callbacks of the four requests in order. Only the two logins depend on
    // the chosen answers; the logout entries are the same in each row. Fail and Cancel share a
    // callback and differ in text, and Report sends the whole account as JSON where Success sends
    // the id.
    const struct {
        PA plume;
        WA wren;
        std::vector<std::string> got;
    } cases[] = {
        {PA::Success,
         WA::Success,
         {"onPlumeSdkLoginSuccess|10001", "onLog|PlumeSDK logout",
          R"(onWRENSDKLoginSuccess|{"Uid":"w-10001","UserName":"player","Phone":"","State":"1"})",
          "onWRENLogout|"}},
        {PA::Report,
         WA::Fail,
         {R"(onSDKLoginSuccess|{"userId":"10001","userName":"player","token":"tok","phone":""})",
          "onLog|PlumeSDK logout", "onWRENSDKLoginFail|网络错误", "onWRENLogout|"}},
        {PA::Fail,
         WA::Cancel,
         {"onPlumeSdkLoginFail|登录失败", "onLog|PlumeSDK logout", "onWRENSDKLoginFail|取消登录",
          "onWRENLogout|"}},
        {PA::Cancel,
         WA::Success,
         {"onPlumeSdkLoginFail|取消登录", "onLog|PlumeSDK logout",
          R"(onWRENSDKLoginSuccess|{"Uid":"w-10001","UserName":"player","Phone":"","State":"1"})",
          "onWRENLogout|"}},
        {PA::ReportFail,
         WA::Success,
         {"onSDKLoginFail|登录失败", "onLog|PlumeSDK logout",
          R"(onWRENSDKLoginSuccess|{"Uid":"w-10001","UserName":"player","Phone":"","State":"1"})",
          "onWRENLogout|"}},
    };
    for (const auto& c : cases) {
        receiver->got.clear();
        sdk.answers().plume = c.plume;
        sdk.answers().wren = c.wren;
        // A frame runs after each request, so its answer is in before the next request is made and
        // the order in got follows the order of the calls.
        for (const char* m :
             {"sendLoginMessage", "sendLoginOutMessage", "onLoginBtnClicked", "onSwitchAccountBtnClicked"}) {
            Request(m);
            Seconds(1.0 / 60);
        }
        EXPECT_EQ(receiver->got, c.got);
    }
}

TEST_F(DesktopAccountSdkTest, UnknownClassesMethodsAndTargetsAreLoggedAndDropped) {
    // An unknown class gives a null object, so a caller has to check before using it; an unknown
    // method on a known class makes Call return false and is not recorded as a request.
    EXPECT_EQ(JavaBridge::Current().NewObject("com.example.Nothing"), nullptr);
    EXPECT_TRUE(log->Contains("java.lang.ClassNotFoundException: com.example.Nothing"));
    EXPECT_FALSE(JavaBridge::Current().NewObject(JavaBridge::kPlayerActivityClass)->Call("fly"));
    EXPECT_TRUE(sdk.Requests().empty());
    sdk.answers().target = "Elsewhere";
    sdk.answers().delaySeconds = 0;
    Request("sendLoginMessage");
    Seconds(1.0 / 30);
    EXPECT_THAT(receiver->got, IsEmpty());
    EXPECT_TRUE(log->Contains("Java message onPlumeSdkLoginSuccess: no object named Elsewhere"));
    // The answer is discarded once its target is not found; it does not stay queued until such an
    // object appears.
    EXPECT_EQ(sdk.PendingAnswers(), 0u);
}

TEST_F(DesktopAccountSdkTest, AHandlerThatThrowsIsLoggedAndTheNextAnswerStillArrives) {
    // Replaces the handler that Awake registered under this name, which is why the final list has
    // no onLog entry.
    receiver->RegisterMessage("onLog", [](const std::string&) { throw std::runtime_error("bad text"); });
    sdk.answers().delaySeconds = 0;
    Request("sendLoginOutMessage");
    // Both answers fall due together and the throwing one was requested first, so the exception
    // must not stop the delivery of the second.
    Request("sendLoginMessage");
    Seconds(1.0 / 30);
    EXPECT_TRUE(log->Contains("Java message onLog failed: bad text"));
    EXPECT_THAT(receiver->got, ElementsAre("onPlumeSdkLoginSuccess|10001"));
}

TEST_F(DesktopAccountSdkTest, ARequestMadeByACallbackIsAnsweredInALaterFrame) {
    sdk.answers().delaySeconds = 0;
    sdk.answers().plume = DesktopAccountSdk::PlumeAnswer::Cancel;
    int tries = 0;
    receiver->RegisterMessage("onPlumeSdkLoginFail", [&](const std::string&) {
        ++tries;
        // The request is added while answers are being delivered. With no delay and an answer that
        // is Cancel each time, serving it in the same pass would loop forever, so it has to wait
        // for a later frame.
        Request("sendLoginMessage"); // the player tries again at once
    });
    Request("sendLoginMessage");
    Seconds(1.0 / 60);
    EXPECT_EQ(tries, 1);
    Seconds(1.0 / 60);
    EXPECT_EQ(tries, 2);
}

TEST_F(DesktopAccountSdkTest, SettingsSetTheAnswersAndABadFileChangesNothing) {
    EXPECT_TRUE(sdk.ApplySettings(
        R"({"delaySeconds":0.25,"target":"Root","plume":{"answer":"report","userId":"7","userName":"Ann","token":"s3cret"},
            "wren":{"answer":"cancel","Uid":"w7"}})",
        "settings.json"));
    EXPECT_EQ(sdk.answers().delaySeconds, 0.25);
    EXPECT_EQ(sdk.answers().target, "Root");
    EXPECT_EQ(sdk.answers().plume, DesktopAccountSdk::PlumeAnswer::Report);
    EXPECT_EQ(sdk.answers().userId, "7");
    EXPECT_EQ(sdk.answers().token, "s3cret");
    EXPECT_EQ(sdk.answers().wren, DesktopAccountSdk::WrenAnswer::Cancel);
    EXPECT_EQ(sdk.answers().wrenUid, "w7");

    // Ten thousand open brackets, with a secret placed ahead of them. The parser must stop by its
    // own depth limit instead of recursing until the stack runs out.
    const std::string deep = R"({"plume":{"token":"s3cret","userId":)" + std::string(10'000, '[');
    // These fail at different stages: syntax, top-level type, range, unknown answer name and field
    // type. The one with userId "8" has a good field before the wrong token, so it shows that
    // settings are taken over as a whole or not at all.
    const char* bad[] = {"not json",
                         deep.c_str(),
                         R"({"plume":{"token":"s3cret)",
                         "[1]",
                         R"({"delaySeconds":-1})",
                         R"({"plume":{"answer":"maybe"}})",
                         R"({"plume":{"userId":"8","token":5}})",
                         R"({"wren":"x"})"};
    for (const char* text : bad) {
        log->Clear();
        EXPECT_FALSE(sdk.ApplySettings(text, "bad.json")) << text;
        EXPECT_EQ(sdk.answers().userId, "7") << text;
        ASSERT_EQ(log->Texts().size(), 1u) << text;
        EXPECT_EQ(log->Texts()[0].rfind("account SDK settings bad.json: ", 0), 0u) << log->Texts()[0];
        // The log line may describe the error but must not quote the input, which can contain a
        // token.
        EXPECT_EQ(log->Texts()[0].find("s3cret"), std::string::npos);
    }
    log->Clear();
    sdk.ApplySettings(deep, "bad.json");
    // The number can be traced: the text before the brackets is 36 bytes long and opens two
    // levels. The 254th bracket reaches level 256, and the 255th, at byte 36 + 255 = 291, is the
    // first one too deep.
    EXPECT_THAT(log->Texts(),
                testing::ElementsAre("account SDK settings bad.json: not JSON (nested deeper than "
                                     "256 levels at byte 291); answers kept"));
}

} // namespace
