// Main's Account section: the account SDK callbacks the Java side delivers by method name
// to the object carrying Main, and the settings of the desktop stand-in.
#include "launcher/Main.h"

#include "engine/core/JsonReader.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/JsonSyntax.h"
#include "platform/AccountBridge.h"
#include "platform/AndroidUtils.h"
#include "platform/DesktopAccountSdk.h"
#include "platform/JavaBridge.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

using CoolFramework::AccountBridge;
using CoolFramework::AndroidUtils;

namespace {

std::string Prefixed(const std::string& text) {
    return AndroidUtils::PlatformPrefix() + text;
}

nlohmann::json ParseReport(const std::string& report) {
    nlohmann::json j;
    try {
        j = engine::ReadJson(report);
    } catch (const engine::JsonTextError& e) {
        // Only the position: the text may hold the token.
        if (e.NumberOutOfRange() || e.NestedTooDeep())
            throw CoolFramework::LoginReportError("login report is not JSON: " +
                                                  CoolFramework::JsonSyntaxError(report, e));
        throw CoolFramework::LoginReportError(
            fmt::format("login report is not JSON: parse error at byte {}", e.Byte()));
    }
    if (!j.is_object())
        throw CoolFramework::LoginReportError("login report is not a JSON object");
    return j;
}

// Stores the member's string value when present; a non-string value fails.
void Store(const nlohmann::json& report, const char* member, std::string& field) {
    auto it = report.find(member);
    // An absent member leaves the field as it was, including a value kept from an earlier login.
    if (it == report.end())
        return;
    // A JSON null counts as present, so it fails here and is not treated as absent.
    if (!it->is_string())
        throw CoolFramework::LoginReportError(
            fmt::format("login report member \"{}\" is not a string", member));
    field = it->get<std::string>();
}

} // namespace

void Main::onPlumeSdkLoginSuccess(const std::string& userId) {
    // Stored before the hot-fix call, so code run by that call finds the new id in DataManager.
    DataManager::cloudUserId = userId;
    AccountBridge::Console(Prefixed("onPlumeSdkLoginSuccess cloudUserId:" + DataManager::cloudUserId));
    AccountBridge::CallHotFix("PlumeSDKLogin");
}

void Main::onPlumeSdkLoginFail(const std::string& msg) {
    AccountBridge::Console(Prefixed("onPlumeSdkLoginFail:" + msg));
    // Only an exact match stays out of the popup; any other text, even an empty one, is shown.
    if (msg == AccountBridge::kCancelText)
        return;
    showPopUp(msg, true);
}

void Main::onSDKLoginSuccess(const std::string& report) {
    // Logged before parsing, so a report that ParseReport rejects still leaves a masked trace in
    // the console.
    AccountBridge::Console(Prefixed("onSDKLoginSuccess:" + AndroidUtils::MaskTokenInJson(report)));
    const nlohmann::json j = ParseReport(report);
    // In this order, so a bad member keeps what was stored before it.
    Store(j, "userId", DataManager::cloudUserId);
    // With {"userId":"7","userName":5}, cloudUserId becomes 7, this call throws, and the token,
    // the phone and the waitStart step are not reached.
    Store(j, "userName", DataManager::cloudUserName);
    Store(j, "token", DataManager::cloudToken);
    Store(j, "phone", DataManager::cloudPhone);
    AccountBridge::Console(
        Prefixed(fmt::format("cloudUserId:{0}, cloudUserName:{1}, cloudToken:{2}, cloudPhone:{3}",
                             DataManager::cloudUserId, DataManager::cloudUserName,
                             AndroidUtils::MaskSecret(DataManager::cloudToken), DataManager::cloudPhone)));
    waitStart();
}

void Main::onSDKLoginFail(const std::string& msg) {
    AccountBridge::Console(Prefixed("onSDKLoginFail:" + msg));
}

void Main::onLog(const std::string& text) {
    AccountBridge::Console("Android:" + text);
}

void Main::onWRENSDKLoginSuccess(const std::string& report) {
    AccountBridge::Console(Prefixed("onWRENSDKLoginSuccess:" + AndroidUtils::MaskTokenInJson(report)));
    // A bad report throws out of SetWrenData, so hot-fix code hears of the login only after the id
    // has been stored.
    SetWrenData(report);
    AccountBridge::CallHotFix("WrenLogin");
}

void Main::SetWrenData(const std::string& report) {
    const nlohmann::json j = ParseReport(report);
    // Uid is the one member taken from the report; the name, phone and state logged below are what
    // DataManager already held.
    Store(j, "Uid", DataManager::WRENUserId);
    AccountBridge::Console(Prefixed(
        fmt::format("WRENUserId:{0}, WRENUserName:{1}, WRENPhone:{2}, WRENState:{3}", DataManager::WRENUserId,
                    DataManager::WRENUserName, DataManager::WRENPhone, DataManager::WRENState)));
}

void Main::onWRENSDKLoginFail(const std::string& msg) {
    AccountBridge::Console("登录失败 " + msg);
}

void Main::onWRENLogout() {
    // Cleared before the call, so hot-fix code already sees an empty id. The cloud account fields
    // are left alone.
    DataManager::WRENUserId = "";
    AccountBridge::CallHotFix("WrenLogout");
}

// The strings are the names the Java side sends, so renaming a method must not change its string.
// The lambdas hold a bare this, so no message may be delivered once this Main is gone.
void Main::RegisterAccountCallbacks() {
    RegisterMessage("onPlumeSdkLoginSuccess", [this](const std::string& t) { onPlumeSdkLoginSuccess(t); });
    RegisterMessage("onPlumeSdkLoginFail", [this](const std::string& t) { onPlumeSdkLoginFail(t); });
    RegisterMessage("onSDKLoginSuccess", [this](const std::string& t) { onSDKLoginSuccess(t); });
    RegisterMessage("onSDKLoginFail", [this](const std::string& t) { onSDKLoginFail(t); });
    RegisterMessage("onLog", [this](const std::string& t) { onLog(t); });
    RegisterMessage("onWRENSDKLoginSuccess", [this](const std::string& t) { onWRENSDKLoginSuccess(t); });
    RegisterMessage("onWRENSDKLoginFail", [this](const std::string& t) { onWRENSDKLoginFail(t); });
    RegisterMessage("onWRENLogout", [this](const std::string&) { onWRENLogout(); });
}

void Main::LoadAccountSettings() {
#if !defined(__ANDROID__)
    CoolFramework::DesktopAccountSdk::Instance().LoadSettings();
#endif
}
