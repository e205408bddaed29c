// DesktopAccountSdk: the stand-in for the Java side and the publishers' account SDKs on
// desktop builds. It offers the player-activity class with the four request methods and
// answers each request, after a short delay of game time, with the callbacks the Java
// side would send to the object carrying Main:
//
//   sendLoginMessage          -> onPlumeSdkLoginSuccess(userId) | onSDKLoginSuccess(report JSON)
//                                | onPlumeSdkLoginFail(message) | onSDKLoginFail(message)
//                                | onPlumeSdkLoginFail("取消登录")
//   sendLoginOutMessage       -> onLog("PlumeSDK logout")
//   onLoginBtnClicked         -> onWRENSDKLoginSuccess(report JSON) | onWRENSDKLoginFail(message)
//                                | onWRENSDKLoginFail("取消登录")
//   onSwitchAccountBtnClicked -> onWRENLogout
//
// The answers come from a JSON settings file (LoadSettings; $KESTREL_ACCOUNT_SDK_SETTINGS
// by default) or are set by tests (answers()). The login token is a secret: it is taken
// from the settings file or from $KESTREL_ACCOUNT_TOKEN, never from code.
//
//   {"delaySeconds": 0.5, "target": "Main",
//    "plume": {"answer": "report", "userId": "10001", "userName": "Alice", "phone": "138..."},
//    "wren":  {"answer": "success", "Uid": "w-7", "UserName": "Bob", "Phone": "", "State": "1"}}
#pragma once

#include "platform/JavaBridge.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace CoolFramework {

class DesktopAccountSdk : public JavaBridge {
public:
    enum class PlumeAnswer { Success, Report, Fail, ReportFail, Cancel };
    enum class WrenAnswer { Success, Fail, Cancel };

    struct Answers {
        double delaySeconds = 0.5;
        std::string target = "Main"; // name of the object carrying Main
        PlumeAnswer plume = PlumeAnswer::Success;
        std::string userId = "10001";
        std::string userName = "player";
        std::string token; // secret
        std::string phone;
        std::string plumeFailMessage = "登录失败";
        WrenAnswer wren = WrenAnswer::Success;
        std::string wrenUid = "w-10001";
        std::string wrenUserName = "player";
        std::string wrenPhone;
        std::string wrenState = "1";
        std::string wrenFailMessage = "网络错误";
    };

    static DesktopAccountSdk& Instance();

    Answers& answers() { return m_answers; }
    // Reads a settings file over the current answers (missing members keep theirs). A
    // missing file keeps everything; a malformed one is logged, applies nothing and
    // returns false. Empty path: $KESTREL_ACCOUNT_SDK_SETTINGS, else nothing to read.
    bool LoadSettings(const std::string& path = {});
    bool ApplySettings(const std::string& jsonText, const std::string& origin);

    // JavaBridge.
    std::unique_ptr<JavaObject> NewObject(const std::string& className) override;

    // Requests the stand-in received, by method name, in order (tests).
    const std::vector<std::string>& Requests() const { return m_requests; }
    // Answers still waiting for their time.
    size_t PendingAnswers() const { return m_pending.size(); }
    // Sends the answers whose time has come (the hidden pump object calls it every frame).
    void Pump();
    // Back to the default answers, no requests, nothing pending (tests).
    void Reset();

private:
    friend class DesktopPlayerActivity;
    bool Request(const std::string& method);
    void Answer(std::string method, std::string text);
    void EnsurePump();

    Answers m_answers;
    std::vector<std::string> m_requests;
    struct Pending {
        double due;
        std::string target, method, text;
    };
    std::deque<Pending> m_pending;
    struct PumpObject;
    std::shared_ptr<PumpObject> m_pumpObject;
};

} // namespace CoolFramework
