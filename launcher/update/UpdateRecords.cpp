#include "launcher/update/UpdateRecords.h"

#include "engine/core/JsonReader.h"
#include "launcher/update/JsonSyntax.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace CoolFramework::records {

nlohmann::json ParseObject(const std::string& text, const char* record) {
    nlohmann::json j;
    try {
        j = engine::ReadJson(text);
    } catch (const engine::JsonTextError& e) {
        // A syntax error, a number beyond a double's range (1e400), or nesting too deep.
        throw RecordError(fmt::format("{}: not valid JSON ({})", record, JsonSyntaxError(text, e)));
    }
    if (!j.is_object())
        throw RecordError(fmt::format("{}: expected a JSON object", record));
    return j;
}

namespace {

// A null member counts as absent, so {"version":null} keeps the caller's default just as {} does.
const nlohmann::json* Member(const nlohmann::json& j, const char* member) {
    auto it = j.find(member);
    if (it == j.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void Wrong(const char* record, const char* member, const char* expected) {
    throw RecordError(fmt::format("{}: member \"{}\" must be {}", record, member, expected));
}

} // namespace

void Read(const nlohmann::json& j, const char* record, const char* member, std::string& out) {
    const auto* m = Member(j, member);
    if (!m)
        return;
    if (!m->is_string())
        Wrong(record, member, "a string");
    out = m->get<std::string>();
}

void Read(const nlohmann::json& j, const char* record, const char* member, int32_t& out) {
    const auto* m = Member(j, member);
    if (!m)
        return;
    if (m->is_number_integer()) {
        const auto v = m->get<int64_t>();
        // Must come before the signed check: 18446744073709551615 read as int64_t becomes -1,
        // which would pass as a valid 32-bit value.
        if (m->is_number_unsigned() && m->get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
            Wrong(record, member, "a 32-bit integer");
        if (v < INT32_MIN || v > INT32_MAX)
            Wrong(record, member, "a 32-bit integer");
        out = static_cast<int32_t>(v);
        return;
    }
    Wrong(record, member, "a 32-bit integer");
}

void Read(const nlohmann::json& j, const char* record, const char* member, uint64_t& out) {
    const auto* m = Member(j, member);
    if (!m)
        return;
    if (m->is_number_unsigned()) {
        out = m->get<uint64_t>();
        return;
    }
    // The parser stores non-negative integers as unsigned, so a signed one reaching this point is
    // negative.
    if (m->is_number_integer())
        Wrong(record, member, "a non-negative integer");
    if (m->is_number_float()) {
        const double d = m->get<double>();
        // Whole numbers written in floating form are accepted; fractions and values
        // beyond 64 bits are not.
        if (d >= 0 && d < 18446744073709551616.0 && std::floor(d) == d) {
            // The bound is 2^64, the first double a uint64_t cannot hold, so this cast is defined.
            // 3.0 is stored as 3, while 3.5 falls through to Wrong.
            out = static_cast<uint64_t>(d);
            return;
        }
    }
    Wrong(record, member, "a non-negative 64-bit integer");
}

// Integers pass too: 5 is read as 5.0.
void Read(const nlohmann::json& j, const char* record, const char* member, double& out) {
    const auto* m = Member(j, member);
    if (!m)
        return;
    if (!m->is_number())
        Wrong(record, member, "a number");
    out = m->get<double>();
}

} // namespace CoolFramework::records
