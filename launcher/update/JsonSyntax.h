// Describes where a JSON text stops being JSON without quoting any of it: the parser's
// own message repeats the last text it read, which in a settings file or a report may
// be a secret. The description names the byte position and the member being read.
//
//   try { j = engine::ReadJson(text); }
//   catch (const engine::JsonTextError& e) { error = "not JSON (" + JsonSyntaxError(text, e) + ")"; }
//   // -> "not JSON (syntax error at byte 57, at member \"appSign_Test\")"
#pragma once

#include "engine/core/JsonReader.h"

#include <nlohmann/json.hpp>

#include <string>

namespace CoolFramework {

inline std::string JsonSyntaxError(const std::string& text) {
    // Follows the keys as the parser meets them; stops at the first error.
    struct KeyTracker : nlohmann::json_sax<nlohmann::json> {
        std::string lastKey;
        size_t byte = 0;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t& k) override {
            lastKey = k;
            return true;
        }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t position, const std::string&,
                         const nlohmann::detail::exception& error) override {
            byte = position;
            overflow = error.id == 406; // a number beyond a double's range
            return false;
        }
        bool overflow = false;
    } tracker;
    nlohmann::json::sax_parse(text, &tracker);
    std::string out = (tracker.overflow ? "number out of range at byte " : "syntax error at byte ") +
                      std::to_string(tracker.byte);
    bool plain = !tracker.lastKey.empty() && tracker.lastKey.size() <= 64;
    for (unsigned char c : tracker.lastKey)
        plain = plain && c >= 0x20 && c < 0x7f && c != '"';
    if (plain)
        out += ", at member \"" + tracker.lastKey + "\"";
    return out;
}

// The description of the error the reader threw on text: nesting too deep is its own,
// as the library's parser reads such text without complaint.
inline std::string JsonSyntaxError(const std::string& text, const engine::JsonTextError& error) {
    return error.NestedTooDeep() ? error.what() : JsonSyntaxError(text);
}

} // namespace CoolFramework
