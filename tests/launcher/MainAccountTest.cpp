// Main's account callbacks: what each stores, shows and calls, the failures of bad login
// reports, the masked token, and the whole path from a request through the desktop
// stand-in of the Java side back to Main.
#include "launcher/Main.h"
#include "launcher/update/DataManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "platform/AccountBridge.h"
#include "platform/AndroidUtils.h"
#include "platform/DesktopAccountSdk.h"
#include "platform/JavaBridge.h"
#include "tests/support/EngineFixture.h"
#include "ui/DebugMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using CoolFramework::AccountBridge;
using CoolFramework::AndroidUtils;
using CoolFramework::DesktopAccountSdk;
using CoolFramework::LoginReportError;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class MainAccountTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        Open();
        ui = engine::UIRoot::Create();
        // The object's name matters: messages from the Java side are addressed to an object called
        // "Main".
        engine::GameObject* go = engine::GameObject::Create("Main", ui.root->transform());
        main = go->AddComponent<Main>();
        main->SetEnabled(false); // the launcher sequence stays out of these tests
        Main::instance = main;
        popUp = engine::GameObject::Create("PopUp", ui.root->transform());
        main->PopUpGo = popUp;
        main->PopUpLabel =
            engine::GameObject::Create("PopUpLabel", popUp->transform())->AddComponent<engine::UILabel>();
        main->PopUpBtn = engine::GameObject::Create("PopUpBtn", popUp->transform());
        // The popup starts hidden, so a cancelled login can be shown to leave it that way.
        popUp->SetActive(false);
        engine::GameObject::Create("DebugMessage")->AddComponent<CoolFramework::DebugMessage>();
        // Both hooks are static and capture this fixture, so TearDown must clear them before the
        // fixture goes away.
        AccountBridge::consoleTap = [this](const std::string& line) { console.push_back(line); };
        AccountBridge::callHotFix = [this](const std::string& method) { hotFix.push_back(method); };
        // Counts the request and returns a task that ends at once, so a test can tell how many
        // reports led to a load.
        main->hotFixLoadOverride = [this](Main&) {
            ++loadTasks;
            return Idle();
        };
        DataManager::cloudUserId = "old-id";
        DataManager::cloudUserName = "old-name";
        DataManager::cloudToken = "old-token";
        DataManager::cloudPhone = "old-phone";
        DataManager::WRENUserId = "old-wren";
        DesktopAccountSdk::Instance().Reset();
        Main::LoadAccountSettings();
    }
    void TearDown() override {
        AccountBridge::consoleTap = nullptr;
        AccountBridge::callHotFix = nullptr;
        DesktopAccountSdk::Instance().Reset();
        EngineFixture::TearDown();
    }
    // The co_return is what makes this empty function a coroutine and lets it return a Task.
    static engine::Task Idle() { co_return; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    // Builds an expected console line with the prefix of the platform the test runs on, so the
    // expectations hold on each of them.
    static std::string P(const std::string& s) { return AndroidUtils::PlatformPrefix() + s; }
    // Searches for a substring, so a token is found even in the middle of a longer line.
    bool ConsoleMentions(const std::string& text) const {
        for (const auto& line : console)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    engine::UIRoot::Setup ui;
    Main* main = nullptr;
    engine::GameObject* popUp = nullptr;
    std::vector<std::string> console;
    std::vector<std::string> hotFix;
    int loadTasks = 0;
};

TEST_F(MainAccountTest, PublisherLoginStoresTheUserIdAndTellsHotFixCode) {
    main->onPlumeSdkLoginSuccess("42");
    EXPECT_EQ(DataManager::cloudUserId, "42");
    EXPECT_THAT(console, ElementsAre(P("onPlumeSdkLoginSuccess cloudUserId:42")));
    EXPECT_THAT(hotFix, ElementsAre("PlumeSDKLogin"));
}

TEST_F(MainAccountTest, AFailedPublisherLoginShowsThePopupWithItsButtonUnlessCancelled) {
    // This exact text means the player cancelled: the line is still written to the console, but no
    // popup appears.
    main->onPlumeSdkLoginFail("取消登录");
    EXPECT_FALSE(popUp->ActiveSelf());
    main->onPlumeSdkLoginFail("网络错误");
    EXPECT_TRUE(popUp->ActiveSelf());
    EXPECT_EQ(main->PopUpLabel->Text(), "网络错误");
    EXPECT_TRUE(main->PopUpBtn->ActiveSelf());
    EXPECT_THAT(console, ElementsAre(P("onPlumeSdkLoginFail:取消登录"), P("onPlumeSdkLoginFail:网络错误")));
    EXPECT_THAT(hotFix, IsEmpty());
}

TEST_F(MainAccountTest, AGenericReportStoresOnlyItsMembersThenStartsTheLoadTask) {
    // Members absent from the report keep their stored values. The second console line therefore
    // mixes the new id with the old name and phone.
    main->onSDKLoginSuccess(R"({"userId":"42"})");
    EXPECT_EQ(DataManager::cloudUserId, "42");
    EXPECT_EQ(DataManager::cloudUserName, "old-name");
    EXPECT_EQ(DataManager::cloudToken, "old-token");
    EXPECT_EQ(DataManager::cloudPhone, "old-phone");
    EXPECT_EQ(loadTasks, 1);
    EXPECT_THAT(
        console,
        ElementsAre(P(R"(onSDKLoginSuccess:{"userId":"42"})"),
                    P("cloudUserId:42, cloudUserName:old-name, cloudToken:****, cloudPhone:old-phone")));

    // Cleared so that the exact list below covers the second report alone.
    console.clear();
    // At 24 characters the token is shown as ****END9, keeping its last four. The 9-character
    // "old-token" above appears as a bare ****, so a short token reveals nothing.
    const std::string token = "tk-0123456789abcdef-END9";
    main->onSDKLoginSuccess(R"({"userId":"7","userName":"Ann","token":")" + token + R"(","phone":"555"})");
    EXPECT_EQ(DataManager::cloudToken, token);
    EXPECT_EQ(DataManager::cloudPhone, "555");
    EXPECT_EQ(loadTasks, 2);
    // The token must be masked in both lines: inside the echoed report as well as in the summary
    // of stored values.
    EXPECT_FALSE(ConsoleMentions(token)) << "the token is never shown";
    EXPECT_THAT(
        console,
        ElementsAre(
            P(R"(onSDKLoginSuccess:{"userId":"7","userName":"Ann","token":"****END9","phone":"555"})"),
            P("cloudUserId:7, cloudUserName:Ann, cloudToken:****END9, cloudPhone:555")));
}

TEST_F(MainAccountTest, ABadReportFailsWhereItIsBadAndKeepsWhatWasStored) {
    // Each row holds a report, the id and name expected afterwards, and the start of the error.
    // Text that fails to parse stores nothing, even where "userId" was fine. A member of the wrong
    // type fails only when reached, so "7" or "Ann" is stored before the next member is refused.
    // In the nested row 38 bytes precede the brackets and the object is level 1, so the 256th
    // bracket opens level 257, at byte 294.
    const struct {
        std::string report;
        std::string userId, userName;
        std::string error;
    } cases[] = {
        {"not json", "old-id", "old-name", "login report is not JSON: parse error at byte 2"},
        {R"({"token":"leaky-secret-0002","userId":)" + std::string(10'000, '['), "old-id", "old-name",
         "login report is not JSON: nested deeper than 256 levels at byte 294"},
        {R"({"userId":"8","token":"leaky-secret-0001)", "old-id", "old-name",
         "login report is not JSON: parse error at byte "},
        {"[\"userId\"]", "old-id", "old-name", "login report is not a JSON object"},
        {R"({"userId":"8","PlayerType":1e400})", "old-id", "old-name",
         "login report is not JSON: number out of range at byte "},
        {R"({"userId":"7","userName":5,"token":"t"})", "7", "old-name",
         R"(login report member "userName" is not a string)"},
        {R"({"userId":null})", "old-id", "old-name", R"(login report member "userId" is not a string)"},
        {R"({"userName":"Ann","token":{"v":"t"}})", "old-id", "Ann",
         R"(login report member "token" is not a string)"},
    };
    for (const auto& c : cases) {
        // Only the id and name are put back for each row, because no row gets as far as storing a
        // token.
        DataManager::cloudUserId = "old-id";
        DataManager::cloudUserName = "old-name";
        console.clear();
        try {
            main->onSDKLoginSuccess(c.report);
            ADD_FAILURE() << "no failure for " << c.report;
        } catch (const LoginReportError& e) {
            // Compares the beginning only, so rows may leave off the byte number at the end of the
            // message.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
            // The message must not quote the report, since two of the broken reports carry a
            // token.
            EXPECT_EQ(std::string(e.what()).find("leaky-secret"), std::string::npos) << e.what();
        }
        EXPECT_EQ(DataManager::cloudUserId, c.userId) << c.report;
        EXPECT_EQ(DataManager::cloudUserName, c.userName) << c.report;
        EXPECT_EQ(DataManager::cloudToken, "old-token") << c.report;
        // The summary line comes after storing, so a failed report leaves just the line that
        // echoes it.
        EXPECT_EQ(console.size(), 1u) << "only the line naming the report: " << c.report;
    }
    EXPECT_EQ(loadTasks, 0);
}

TEST_F(MainAccountTest, SecondPublisherCallbacks) {
    DataManager::WRENUserName = "Bob";
    DataManager::WRENPhone = "138";
    DataManager::WRENState = "1";
    // Only "Uid" is taken from this report; its "UserName" is passed over and Bob stays.
    main->onWRENSDKLoginSuccess(R"({"Uid":"w-9","UserName":"ignored"})");
    EXPECT_EQ(DataManager::WRENUserId, "w-9");
    EXPECT_EQ(DataManager::WRENUserName, "Bob");
    main->onWRENSDKLoginFail("网络错误");
    main->onLog("hello");
    main->onSDKLoginFail("no network");
    main->onWRENLogout();
    EXPECT_EQ(DataManager::WRENUserId, "");
    // The logout adds no console line, and two of these lines come without the platform prefix.
    EXPECT_THAT(console, ElementsAre(P(R"(onWRENSDKLoginSuccess:{"Uid":"w-9","UserName":"ignored"})"),
                                     P("WRENUserId:w-9, WRENUserName:Bob, WRENPhone:138, WRENState:1"),
                                     "登录失败 网络错误", "Android:hello", P("onSDKLoginFail:no network")));
    // The failure callbacks call nothing in hot-fix code; only the login and the logout do.
    EXPECT_THAT(hotFix, ElementsAre("WrenLogin", "WrenLogout"));

    // A report without "Uid" keeps the id; a non-string one fails before WrenLogin.
    hotFix.clear();
    DataManager::WRENUserId = "w-1";
    main->onWRENSDKLoginSuccess(R"({"State":"2"})");
    EXPECT_EQ(DataManager::WRENUserId, "w-1");
    EXPECT_THROW(main->onWRENSDKLoginSuccess(R"({"Uid":12})"), LoginReportError);
    EXPECT_THROW(main->onWRENSDKLoginSuccess("{"), LoginReportError);
    EXPECT_EQ(DataManager::WRENUserId, "w-1");
    EXPECT_THAT(hotFix, ElementsAre("WrenLogin"));
}

TEST_F(MainAccountTest, ARequestIsAnsweredThroughTheJavaSideToMain) {
    auto& sdk = DesktopAccountSdk::Instance();
    // This answer arrives as a full JSON report, so it starts the load task and makes no
    // PlumeSDKLogin call.
    sdk.answers().plume = DesktopAccountSdk::PlumeAnswer::Report;
    sdk.answers().userId = "1001";
    sdk.answers().userName = "Ann";
    sdk.answers().token = "secret-token-value-1234";
    sdk.answers().delaySeconds = 0.1;
    AndroidUtils::LoginPlumeSDK();
    // The answer is delayed by 0.1 seconds, so frames have to pass before the stored values can
    // change.
    Frames(10);
    EXPECT_EQ(DataManager::cloudUserId, "1001");
    EXPECT_EQ(DataManager::cloudToken, "secret-token-value-1234");
    EXPECT_EQ(loadTasks, 1);
    // The engine log is searched as well as the console, because the token passes through the
    // bridge on its way to Main.
    for (const auto& line : log->Texts())
        EXPECT_EQ(line.find("secret-token-value-1234"), std::string::npos) << line;
    EXPECT_FALSE(ConsoleMentions("secret-token-value-1234"));

    // A malformed report from the Java side fails there with one clear line.
    CoolFramework::JavaBridge::SendToObject("Main", "onSDKLoginSuccess", "{\"userId\":");
    // Called directly, the callback would throw LoginReportError. Sent through the bridge, the
    // failure ends as a log line and the load count stays at 1.
    EXPECT_EQ(loadTasks, 1);
    bool logged = false;
    for (const auto& line : log->Texts(engine::LogLevel::Error))
        logged |= line.rfind("Java message onSDKLoginSuccess failed: login report is not JSON: ", 0) == 0;
    EXPECT_TRUE(logged);

    sdk.answers().wren = DesktopAccountSdk::WrenAnswer::Success;
    sdk.answers().wrenUid = "w-42";
    AndroidUtils::LogigWRENSDK();
    Frames(10);
    EXPECT_EQ(DataManager::WRENUserId, "w-42");
    AndroidUtils::LogoutWRENSDK();
    Frames(10);
    EXPECT_EQ(DataManager::WRENUserId, "");
    EXPECT_THAT(hotFix, ElementsAre("WrenLogin", "WrenLogout"));
}

} // namespace
