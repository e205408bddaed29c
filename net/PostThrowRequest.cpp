// The exception report of a failed game-server connection: user id and token from
// hot-fix code, the error's message and stack, posted as a form.
#include "net/GameWebSocket.h"

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <charconv>
#include <stdexcept>

namespace {

std::string Escape(std::string_view text) {
    if (text.empty())
        return {};
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped)
        throw std::runtime_error("cannot URL-encode a report field");
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

std::optional<std::string> CallHotFixMain(const GameWebSocket::HotFixCall& callHotFix,
                                          std::string_view method) {
    if (!callHotFix)
        return std::nullopt;
    return callHotFix(GameWebSocket::kHotFixMain, method);
}

// Without hot-fix code (or a user) the report still goes out, with uid 0.
int32_t HotFixUid(const GameWebSocket::HotFixCall& callHotFix) {
    const auto text = CallHotFixMain(callHotFix, "GetUid");
    int32_t uid = 0;
    if (text)
        std::from_chars(text->data(), text->data() + text->size(), uid);
    return uid;
}

} // namespace

std::string GameWebSocket::ThrowRequestForm(int32_t uid, std::string_view token, std::string_view msg,
                                            std::string_view stack) {
    return "uid=" + std::to_string(uid) + "&token=" + Escape(token) + "&msg=" + Escape(msg) +
           "&stack=" + Escape(stack);
}

engine::Task GameWebSocket::PostThrowRequest(std::string url, std::string msg, std::string stack,
                                             HotFixCall callHotFix) {
    const int32_t uid = HotFixUid(callHotFix);
    const std::string token = CallHotFixMain(callHotFix, "GetToken").value_or("");
    // Held by this task: abandoning the task releases and so aborts the request.
    auto request = engine::WebRequest::Post(url, ThrowRequestForm(uid, token, msg, stack),
                                            "application/x-www-form-urlencoded");
    request->Send();
    co_await engine::WaitFor(request);
    if (request->Error().empty())
        engine::Log::Info(request->Text());
    else
        engine::Log::Error(request->Error());
}
