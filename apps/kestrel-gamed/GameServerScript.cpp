/*
 * Turns text from peers into checked values: a script into Steps, a query or form into decoded
 * strings, and a report body into stored JSON lines. The parsers share Split, whose parts are
 * views into the caller's text, while the results they return own their strings. The frame and
 * pattern builders supply the bytes to send. AddReport alone touches the state that connections
 * share, and takes its mutex to do so.
 */
#include "apps/kestrel-gamed/GameServerScript.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <stdexcept>

namespace kestrel::gamed {

namespace {

size_t ParseNumber(std::string_view text, std::string_view step) {
    size_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12x" stops early, while "", "-1" and values too large for
    // size_t set ec.
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(fmt::format("bad number '{}' in script step '{}'", text, step));
    return value;
}

// Keeps empty parts and returns at least one: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty part. ParseScript relies on this when it reads parts[0].
std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(by, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

std::string Unescape(std::string_view text) {
    std::string plus(text);
    // Plus signs are replaced before the percent codes are decoded, so "a+b%2Bc" becomes "a b+c".
    // The other way round, the decoded plus would turn into a space as well.
    for (char& c : plus)
        if (c == '+')
            c = ' ';
    int length = 0;
    // The decoded length comes back separately, so a "%00" does not cut the text short. For a size
    // of 0 curl measures the text with strlen, which works because std::string ends in a null
    // character.
    char* out = curl_easy_unescape(nullptr, plus.data(), static_cast<int>(plus.size()), &length);
    if (!out)
        throw std::runtime_error("cannot decode form text");
    std::string result(out, static_cast<size_t>(length));
    curl_free(out);
    return result;
}

} // namespace

std::vector<Step> ParseScript(std::string_view script) {
    std::vector<Step> steps;
    if (script.empty())
        return steps;
    for (std::string_view item : Split(script, ',')) {
        if (item.empty())
            continue;
        const auto parts = Split(item, ':');
        const std::string_view name = parts[0];
        auto arg = [&](size_t i) {
            if (parts.size() <= i)
                throw std::invalid_argument(fmt::format("script step '{}' lacks an argument", item));
            return parts[i];
        };
        Step step{};
        if (name == "msg") {
            step = {Step::Kind::Msg, ParseNumber(arg(1), item)};
        } else if (name == "frag") {
            step = {Step::Kind::Frag, ParseNumber(arg(1), item), ParseNumber(arg(2), item)};
            if (step.count == 0)
                throw std::invalid_argument(fmt::format("script step '{}' needs at least one frame", item));
        } else if (name == "burst") {
            // The script names the count first, but Step takes the size first: "burst:3:100" gives
            // size 100 and count 3. In "frag:100:3" the order is already that of Step.
            step = {Step::Kind::Burst, ParseNumber(arg(2), item), ParseNumber(arg(1), item)};
        } else if (name == "text") {
            // The text is everything after "text:", colons included.
            if (parts.size() < 2)
                throw std::invalid_argument(fmt::format("script step '{}' lacks an argument", item));
            // 5 is the length of "text:", so "text:a:b" keeps "a:b". A comma cannot be part of the
            // text, because the script has already been split at commas.
            step = {Step::Kind::Text, 0, 1, std::string(item.substr(5))};
        } else if (name == "header") {
            step = {Step::Kind::Header, 0, 1, std::string(arg(1))};
        } else if (name == "oversize") {
            step = {Step::Kind::Msg, kOversize};
        } else if (name == "delay") {
            step = {Step::Kind::Delay, ParseNumber(arg(1), item)};
        } else if (name == "close") {
            step = {Step::Kind::Close};
        } else if (name == "reset") {
            step = {Step::Kind::Reset};
        } else if (name == "http") {
            step = {Step::Kind::Http};
        } else {
            throw std::invalid_argument(fmt::format("unknown script step '{}'", item));
        }
        // These limits are checked before the total below, which keeps size * count small: at most
        // 16,777,216 * 100,000, far within 64 bits.
        auto bound = [&](size_t value, size_t most, const char* what) {
            if (value > most)
                throw std::invalid_argument(
                    fmt::format("script step '{}' asks for more than {} {}", item, most, what));
        };
        if (step.kind == Step::Kind::Msg || step.kind == Step::Kind::Frag || step.kind == Step::Kind::Burst)
            bound(step.size, kMaxMessage, "bytes a message");
        if (step.kind == Step::Kind::Frag || step.kind == Step::Kind::Burst)
            bound(step.count, kMaxCount, step.kind == Step::Kind::Frag ? "frames" : "messages");
        if (step.kind == Step::Kind::Delay)
            bound(step.size, kMaxDelayMs, "milliseconds");
        steps.push_back(std::move(step));
        // The total is taken anew after each step, so that the error names the step that crosses
        // the limit. Four "msg:16777216" make exactly 67,108,864 bytes and pass; a "msg:1" after
        // them throws. A frag counts its size once, as its frames share one message.
        size_t total = 0;
        for (const Step& s : steps)
            if (s.kind == Step::Kind::Msg || s.kind == Step::Kind::Frag)
                total += s.size;
            else if (s.kind == Step::Kind::Burst)
                total += s.size * s.count;
        if (total > kMaxScriptBytes)
            throw std::invalid_argument(
                fmt::format("script step '{}' takes the script past {} bytes", item, kMaxScriptBytes));
    }
    return steps;
}

std::optional<std::string> QueryParam(std::string_view target, std::string_view name) {
    const size_t q = target.find('?');
    if (q == std::string_view::npos)
        return std::nullopt;
    for (std::string_view pair : Split(target.substr(q + 1), '&')) {
        const size_t eq = pair.find('=');
        // The first match wins, and names are compared undecoded. "?script" and "?script=" both
        // give an empty string, not nullopt, so a caller using value_or falls back to its default
        // only when the parameter is absent.
        if (pair.substr(0, eq) == name)
            return Unescape(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    }
    return std::nullopt;
}

void AppendBinaryFrame(std::vector<uint8_t>& out, const std::vector<uint8_t>& payload) {
    const uint64_t size = payload.size();
    out.push_back(0x82); // last frame of the message, binary
    // A length below 126 fits the second byte itself; 126 there announces two length bytes and 127
    // eight, highest byte first. A payload of 300 bytes gives 126, 1, 44. The mask bit stays
    // clear, as it must in frames from a server.
    if (size < 126) {
        out.push_back(static_cast<uint8_t>(size));
    } else if (size <= 0xffff) {
        out.push_back(126);
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.push_back(static_cast<uint8_t>(size));
    } else {
        out.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(size >> shift));
    }
    // Appending leaves earlier frames in out, so several can be gathered for one write.
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = GameServer::PatternByte(i);
    return bytes;
}

std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    if (body.empty())
        return fields;
    for (std::string_view pair : Split(body, '&')) {
        const size_t eq = pair.find('=');
        // A field without '=' gets an empty value: "a=1&b" gives ("a", "1") and ("b", "").
        // Repeated names are all kept here, but in AddReport's object the last value replaces the
        // earlier one in its first place.
        fields.emplace_back(Unescape(pair.substr(0, eq)),
                            eq == std::string_view::npos ? std::string() : Unescape(pair.substr(eq + 1)));
    }
    return fields;
}

void ServerState::AddReport(const std::string& body) {
    nlohmann::ordered_json report = nlohmann::ordered_json::object();
    for (auto& [name, value] : ParseForm(body))
        report[name] = value;
    const auto dump = [](const nlohmann::ordered_json& j) {
        // An indent of -1 keeps the report on one line, as the listing and the file need. The
        // replace handler stands in for bytes that are not valid UTF-8, on which dump would
        // otherwise throw.
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    // Must be taken before the token is overwritten, since both lines come from the same object.
    const std::string line = dump(report);
    // The login token never leaves the process in the clear.
    if (report.contains("token"))
        report["token"] = "***";
    const std::string masked = dump(report);
    // Parsing and dumping are done before the lock, so it covers only the appends. Holding it
    // across all three keeps both lists and the file in the same order.
    std::lock_guard lock(mutex);
    reports.push_back(line);
    maskedReports.push_back(masked);
    if (reportsOut.is_open()) {
        reportsOut << masked << '\n';
        // Flushing after each report lets it be read from the file while the server is still
        // running.
        reportsOut.flush();
    }
}

} // namespace kestrel::gamed
