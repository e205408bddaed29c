#include "platform/AndroidUtils.h"

#include "engine/core/Log.h"
#include "platform/JavaBridge.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace CoolFramework {

std::string AndroidUtils::CidFilePath() {
    if (const char* env = std::getenv("KESTREL_CID_FILE"); env && *env)
        return env;
    return cidFilePath;
}

std::string AndroidUtils::PlatformPrefix() {
#if defined(__ANDROID__)
    return "[Android] ";
#elif defined(_WIN32)
    return "[Windows] ";
#else
    return "[Linux] ";
#endif
}

void AndroidUtils::ShowLog(const std::string& msg) {
    engine::Log::Info(PlatformPrefix() + msg);
}

void AndroidUtils::CallPlayerActivity(const char* method) {
    auto activity = JavaBridge::Current().NewObject(JavaBridge::kPlayerActivityClass);
    if (activity)
        activity->Call(method);
}

void AndroidUtils::LoginPlumeSDK() {
    ShowLog("LoginPlumeSDK");
    CallPlayerActivity("sendLoginMessage");
}

void AndroidUtils::LoginOutPlumeSDK() {
    ShowLog("LoginOutPlumeSDK");
    CallPlayerActivity("sendLoginOutMessage");
}

void AndroidUtils::LogigWRENSDK() {
    CallPlayerActivity("onLoginBtnClicked");
}

void AndroidUtils::LogoutWRENSDK() {
    CallPlayerActivity("onSwitchAccountBtnClicked");
}

std::string AndroidUtils::GetCid() {
    const std::string path = CidFilePath();
    ShowLog("获取 cid 文件:" + path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CidFileNotFound("Could not find file \"" + path + "\"");
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3); // a UTF-8 byte-order mark is not part of the text
    ShowLog("获取 com.kestrel.plume-cid 数据:" + text);
    const std::string cid = text.substr(0, text.find(','));
    ShowLog("获取 cid:" + cid);
    return cid;
}

std::string AndroidUtils::MaskSecret(const std::string& secret) {
    if (secret.empty())
        return "";
    if (secret.size() < 16)
        return "****";
    return "****" + secret.substr(secret.size() - 4);
}

std::string AndroidUtils::MaskTokenInJson(const std::string& text) {
    static const std::regex token(R"re(("token"\s*:\s*")((?:[^"\\]|\\.)*)("|$))re");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), token);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        out.append(text, last, static_cast<size_t>(m.position(0)) - last);
        out += m.str(1) + MaskSecret(m.str(2)) + m.str(3);
        last = static_cast<size_t>(m.position(0) + m.length(0));
    }
    out.append(text, last, std::string::npos);
    return out;
}

} // namespace CoolFramework
