// Reading JSON text from outside (files, servers, bundles) into nlohmann::ordered_json,
// which keeps members in the order of the text. The library's own parser looks every
// member up among the members before it, so an object of n members costs n² steps;
// this reader builds the same document (a repeated member keeps its first place and
// takes the last value) with one hashed lookup per member.
//
//   try {
//       nlohmann::ordered_json doc = engine::ReadOrderedJson(text);
//   } catch (const engine::JsonTextError& e) {
//       // e.what(): "number out of range at byte 14, in member \"GridWidth\""
//   }
//
// Errors name the byte position and the member being read, never the text read (a
// settings file or a report may hold a secret).
//
// Nesting is limited to kMaxJsonDepth levels: the library copies, compares and writes
// documents recursively, so a document from outside nested thousands of levels deep
// would overflow the stack long after it was read.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

inline constexpr size_t kMaxJsonDepth = 256;

class JsonTextError : public std::runtime_error {
public:
    JsonTextError(bool numberOutOfRange, size_t byte, std::string member);
    // Nesting deeper than kMaxJsonDepth; byte is where the level past the limit opens.
    static JsonTextError TooDeep(size_t byte);

    // A number too large for a double (1e400), as opposed to text that is not JSON.
    bool NumberOutOfRange() const { return m_numberOutOfRange; }
    bool NestedTooDeep() const { return m_tooDeep; }
    // Position of the byte where reading stopped, counted from 1 as the library does.
    size_t Byte() const { return m_byte; }
    // Where in the document: "\"a\".\"b\"[2]"; empty outside any member. Member names
    // that are not short printable text are left out ("…").
    const std::string& Member() const { return m_member; }

private:
    JsonTextError(size_t byte);

    bool m_numberOutOfRange;
    bool m_tooDeep = false;
    size_t m_byte;
    std::string m_member;
};

// The document of text; throws JsonTextError when it is not JSON or nests deeper than
// kMaxJsonDepth.
nlohmann::ordered_json ReadOrderedJson(std::string_view text);
// The same for the library's unordered document (members sorted by name).
nlohmann::json ReadJson(std::string_view text);

// Position (from 1) of the bracket that opens level kMaxJsonDepth + 1 of text, or 0 when
// text nests no deeper. Strings are skipped; the text need not be valid JSON.
size_t FindTooDeepNesting(std::string_view text);

// Appends a member the caller knows is new (writers building documents from their own
// tables), without the lookup of operator[].
void AppendMember(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value);

} // namespace engine
