/*
 * Sends the account requests to the Java side through JavaBridge, reads the channel id from a file
 * and masks tokens in text. Each request makes a fresh player-activity object, calls one method on
 * it and returns without an answer. The masking works on text alone: MaskTokenInJson finds the
 * values and MaskSecret shortens them.
 */
#include "platform/AndroidUtils.h"

#include "engine/core/Log.h"
#include "platform/JavaBridge.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace CoolFramework {

// The environment is read on each call, and a variable that is set but empty counts as unset.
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
    // A null activity drops the request without an error to the caller; the result of Call is not
    // passed on either.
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
    // Without a comma, find gives npos and substr keeps the whole text; "12,abc" gives "12".
    const std::string cid = text.substr(0, text.find(','));
    ShowLog("获取 cid:" + cid);
    return cid;
}

std::string AndroidUtils::MaskSecret(const std::string& secret) {
    if (secret.empty())
        return "";
    // At 16 characters 12 stay hidden; a shorter secret shows none of its own, and the fixed stars
    // do not tell its length.
    if (secret.size() < 16)
        return "****";
    return "****" + secret.substr(secret.size() - 4);
}

std::string AndroidUtils::MaskTokenInJson(const std::string& text) {
    // A scan rather than a regular expression: the standard library's matcher recurses
    // once per character of the value, and a long token would overflow the stack.
    static constexpr std::string_view kName = "\"token\"";
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    std::string out;
    size_t copied = 0;
    for (size_t at = text.find(kName); at != std::string::npos; at = text.find(kName, at)) {
        size_t p = at + kName.size();
        while (p < text.size() && blank(text[p]))
            ++p;
        if (p == text.size() || text[p] != ':') {
            ++at;
            continue;
        }
        ++p;
        while (p < text.size() && blank(text[p]))
            ++p;
        if (p == text.size() || text[p] != '"') {
            ++at;
            continue;
        }
        // In "token":"abcdefghijklmnop" the value starts at a and p stops at the closing quote, so
        // ****mnop is written between the quotes.
        const size_t valueStart = ++p;
        // Escapes take the character after the backslash, unless it ends a line.
        while (p < text.size() && text[p] != '"') {
            if (text[p] != '\\')
                ++p;
            else if (p + 1 < text.size() && text[p + 1] != '\n' && text[p + 1] != '\r')
                p += 2;
            else
                break;
        }
        if (p < text.size() && text[p] != '"') {
            ++at; // a backslash that escapes nothing: not a string value
            continue;
        }
        // A value cut off by the end of the text has no closing quote to copy, so end equals p.
        const size_t end = p < text.size() ? p + 1 : p;
        out.append(text, copied, valueStart - copied);
        out += MaskSecret(text.substr(valueStart, p - valueStart));
        out.append(text, p, end - p);
        // Both move past the value, so a name inside it is not matched and nothing is copied
        // twice.
        copied = at = end;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

} // namespace CoolFramework
