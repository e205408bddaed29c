#include "platform/DesktopAccountSdk.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace CoolFramework {

namespace {

// Same text as AccountBridge::kCancelText. A cancelled login uses the failure callback, so this
// text is all that sets it apart from a failure.
constexpr const char* kCancelText = "取消登录";

// Ties the queue to the engine's frame loop. The pointer is null until EnsurePump sets it after
// adding the component, hence the check in Update.
class AccountSdkPump : public engine::Behaviour {
public:
    DesktopAccountSdk* sdk = nullptr;
    void Update() override {
        if (sdk)
            sdk->Pump();
    }
};

} // namespace

// Defined here so that the header needs no engine types; the shared_ptr there can hold it while it
// is still incomplete.
struct DesktopAccountSdk::PumpObject {
    engine::Ref<AccountSdkPump> pump;
};

// The player activity: the four request methods, each answered by the stand-in.
class DesktopPlayerActivity : public JavaObject {
public:
    explicit DesktopPlayerActivity(DesktopAccountSdk& sdk) : m_sdk(sdk) {}
    bool Call(const std::string& method) override { return m_sdk.Request(method); }

private:
    DesktopAccountSdk& m_sdk;
};

// Built on first use and kept until the program ends, so requests, answers and queue are shared by
// every caller of Instance.
DesktopAccountSdk& DesktopAccountSdk::Instance() {
    static DesktopAccountSdk sdk;
    return sdk;
}

std::unique_ptr<JavaObject> DesktopAccountSdk::NewObject(const std::string& className) {
    if (className != kPlayerActivityClass) {
        engine::Log::Error(fmt::format("java.lang.ClassNotFoundException: {}", className));
        return nullptr;
    }
    return std::make_unique<DesktopPlayerActivity>(*this);
}

// True means that the method exists, not that the login succeeded; the outcome comes later through
// the queue. Only known methods are added to m_requests.
bool DesktopAccountSdk::Request(const std::string& method) {
    const Answers& a = m_answers;
    if (method == "sendLoginMessage") {
        m_requests.push_back(method);
        switch (a.plume) {
        case PlumeAnswer::Success:
            Answer("onPlumeSdkLoginSuccess", a.userId);
            break;
        case PlumeAnswer::Report: {
            // Each inner pair starts with a string, so the library builds an object, and the
            // ordered type keeps the members in the order written here.
            nlohmann::ordered_json report = {
                {"userId", a.userId}, {"userName", a.userName}, {"token", a.token}, {"phone", a.phone}};
            Answer("onSDKLoginSuccess", report.dump());
            break;
        }
        case PlumeAnswer::Fail:
            Answer("onPlumeSdkLoginFail", a.plumeFailMessage);
            break;
        case PlumeAnswer::ReportFail:
            Answer("onSDKLoginFail", a.plumeFailMessage);
            break;
        case PlumeAnswer::Cancel:
            Answer("onPlumeSdkLoginFail", kCancelText);
            break;
        }
        return true;
    }
    if (method == "sendLoginOutMessage") {
        m_requests.push_back(method);
        Answer("onLog", "PlumeSDK logout");
        return true;
    }
    if (method == "onLoginBtnClicked") {
        m_requests.push_back(method);
        switch (a.wren) {
        case WrenAnswer::Success: {
            nlohmann::ordered_json report = {{"Uid", a.wrenUid},
                                             {"UserName", a.wrenUserName},
                                             {"Phone", a.wrenPhone},
                                             {"State", a.wrenState}};
            Answer("onWRENSDKLoginSuccess", report.dump());
            break;
        }
        case WrenAnswer::Fail:
            Answer("onWRENSDKLoginFail", a.wrenFailMessage);
            break;
        case WrenAnswer::Cancel:
            Answer("onWRENSDKLoginFail", kCancelText);
            break;
        }
        return true;
    }
    if (method == "onSwitchAccountBtnClicked") {
        m_requests.push_back(method);
        Answer("onWRENLogout", "");
        return true;
    }
    engine::Log::Error(fmt::format("java.lang.NoSuchMethodError: no method {} in class {}", method,
                                   JavaBridge::kPlayerActivityClass));
    return false;
}

// The due time is fixed now: a request at 12.0 with a delay of 0.5 is due at 12.5 and goes out at
// the first Pump from then on. The target is copied too, so a later settings change does not
// redirect it.
void DesktopAccountSdk::Answer(std::string method, std::string text) {
    m_pending.push_back({engine::Time::GameTime() + m_answers.delaySeconds, m_answers.target,
                         std::move(method), std::move(text)});
    EnsurePump();
}

void DesktopAccountSdk::EnsurePump() {
    if (!m_pumpObject)
        m_pumpObject = std::make_shared<PumpObject>();
    // One live pump is enough. With no engine running none can be made; the answer stays queued,
    // and the next Answer tries again.
    if (m_pumpObject->pump.Get() || !engine::Engine::Current())
        return;
    engine::GameObject* go = engine::GameObject::Create("AccountSdk");
    // Keeps the pump through scene loads, so that answers still waiting are delivered afterwards.
    go->DontDestroyOnLoad();
    auto* pump = go->AddComponent<AccountSdkPump>();
    pump->sdk = this;
    m_pumpObject->pump = pump;
}

void DesktopAccountSdk::Pump() {
    // Read once, so that all answers in this pass are measured against the same time. Only the
    // front is tested: an answer with a shorter delay still waits behind an earlier one.
    const double now = engine::Time::GameTime();
    // Answers to requests made by these callbacks wait for a later frame.
    for (size_t n = m_pending.size(); n > 0 && !m_pending.empty() && m_pending.front().due <= now; --n) {
        // Taken out of the queue before sending, because the callback may make a new request or
        // call Reset, and either changes m_pending. The count n, fixed at the start, also ends the
        // loop when a zero delay makes new answers due at once.
        Pending p = std::move(m_pending.front());
        m_pending.pop_front();
        JavaBridge::SendToObject(p.target, p.method, p.text);
    }
}

// The pump object is kept; with an empty queue its updates do nothing.
void DesktopAccountSdk::Reset() {
    m_answers = Answers{};
    m_requests.clear();
    m_pending.clear();
}

// A path given by the caller wins over the environment variable. The result is false only when
// ApplySettings rejects the text; no path, or a file that cannot be opened, gives true.
bool DesktopAccountSdk::LoadSettings(const std::string& path) {
    std::string file = path;
    if (file.empty()) {
        const char* env = std::getenv("KESTREL_ACCOUNT_SDK_SETTINGS");
        file = env && *env ? env : "";
    }
    bool ok = true;
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            ok = ApplySettings(text.str(), file);
        }
    }
    // Applied after the file, so this token replaces the file's, and it is set even when the file
    // was rejected.
    if (const char* token = std::getenv("KESTREL_ACCOUNT_TOKEN"); token && *token)
        m_answers.token = token;
    return ok;
}

bool DesktopAccountSdk::ApplySettings(const std::string& jsonText, const std::string& origin) {
    Answers a = m_answers;
    try {
        const auto j = engine::ReadJson(jsonText);
        if (!j.is_object())
            throw std::runtime_error("expected a JSON object");
        auto text = [](const nlohmann::json& o, const char* name, std::string& out) {
            if (auto it = o.find(name); it != o.end()) {
                if (!it->is_string())
                    throw std::runtime_error(std::string(name) + " must be a string");
                out = it->get<std::string>();
            }
        };
        if (auto it = j.find("delaySeconds"); it != j.end()) {
            if (!it->is_number() || it->get<double>() < 0)
                throw std::runtime_error("delaySeconds must be a number of seconds, 0 or more");
            a.delaySeconds = it->get<double>();
        }
        text(j, "target", a.target);
        if (auto p = j.find("plume"); p != j.end()) {
            if (!p->is_object())
                throw std::runtime_error("plume must be an object");
            std::string answer;
            text(*p, "answer", answer);
            static const std::pair<const char*, PlumeAnswer> names[] = {
                {"success", PlumeAnswer::Success},
                {"report", PlumeAnswer::Report},
                {"fail", PlumeAnswer::Fail},
                {"reportFail", PlumeAnswer::ReportFail},
                {"cancel", PlumeAnswer::Cancel}};
            if (!answer.empty()) {
                bool found = false;
                for (const auto& [n, v] : names)
                    if (answer == n) {
                        a.plume = v;
                        found = true;
                    }
                if (!found)
                    throw std::runtime_error(
                        "plume.answer must be success, report, fail, reportFail or cancel");
            }
            text(*p, "userId", a.userId);
            text(*p, "userName", a.userName);
            text(*p, "token", a.token);
            text(*p, "phone", a.phone);
            text(*p, "message", a.plumeFailMessage);
        }
        if (auto w = j.find("wren"); w != j.end()) {
            if (!w->is_object())
                throw std::runtime_error("wren must be an object");
            std::string answer;
            text(*w, "answer", answer);
            if (answer == "success")
                a.wren = WrenAnswer::Success;
            else if (answer == "fail")
                a.wren = WrenAnswer::Fail;
            else if (answer == "cancel")
                a.wren = WrenAnswer::Cancel;
            else if (!answer.empty())
                throw std::runtime_error("wren.answer must be success, fail or cancel");
            text(*w, "Uid", a.wrenUid);
            text(*w, "UserName", a.wrenUserName);
            text(*w, "Phone", a.wrenPhone);
            text(*w, "State", a.wrenState);
            text(*w, "message", a.wrenFailMessage);
        }
    } catch (const engine::JsonTextError& e) {
        // Only the position: the text may hold the token.
        engine::Log::Error(fmt::format("account SDK settings {}: not JSON ({}); answers kept", origin,
                                       e.NestedTooDeep() ? e.what()
                                       : e.NumberOutOfRange()
                                           ? std::string("a number out of range")
                                           : fmt::format("parse error at byte {}", e.Byte())));
        return false;
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("account SDK settings {}: {}; answers kept", origin, e.what()));
        return false;
    }
    m_answers = std::move(a);
    return true;
}

} // namespace CoolFramework
