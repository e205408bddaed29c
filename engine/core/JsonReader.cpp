/*
 * Parses JSON text into a nlohmann document through the library's SAX interface, with a nesting
 * limit and errors that carry a position and a member path. Read feeds the text to a Builder,
 * whose stack holds one Level per open container; each value goes into the container on top. Keys
 * choose the slot that the next value fills, so a key event must come before its value. Failures
 * leave as a thrown JsonTextError, not as a return value.
 */
#include "engine/core/JsonReader.h"

#include <fmt/format.h>

#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

std::string Describe(bool numberOutOfRange, size_t byte, const std::string& member) {
    std::string out =
        fmt::format("{} at byte {}", numberOutOfRange ? "number out of range" : "syntax error", byte);
    if (!member.empty())
        out += ", in member " + member;
    return out;
}

// Accepted names are printed between quotes without escaping, so quotes, backslashes, control
// bytes and anything outside ASCII are turned down, as are names over 64 bytes.
bool IsPlainName(const std::string& name) {
    if (name.size() > 64)
        return false;
    for (const unsigned char c : name)
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\')
            return false;
    return true;
}

// Builds the document as the library's own DOM parser does, keeping an index of the
// member names of each ordered object still open, and stops at kMaxJsonDepth.
template <class Json> class Builder final : public nlohmann::json_sax<Json> {
public:
    using typename nlohmann::json_sax<Json>::number_integer_t;
    using typename nlohmann::json_sax<Json>::number_unsigned_t;
    using typename nlohmann::json_sax<Json>::number_float_t;
    using typename nlohmann::json_sax<Json>::string_t;
    using typename nlohmann::json_sax<Json>::binary_t;
    static constexpr bool kOrdered = std::is_same_v<Json, nlohmann::ordered_json>;

    Builder(Json& root, std::string_view text) : m_root(root), m_text(text) {}

    bool null() override { return Place(Json(nullptr)); }
    bool boolean(bool value) override { return Place(Json(value)); }
    bool number_integer(number_integer_t value) override { return Place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Place(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return Place(Json(value)); }
    bool string(string_t& value) override { return Place(Json(std::move(value))); }
    bool binary(binary_t& value) override { return Place(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool key(string_t& name) override {
        Level& top = m_stack.back();
        auto& members = top.container->template get_ref<typename Json::object_t&>();
        if constexpr (kOrdered) {
            // A repeated name finds its first place, and the next value overwrites what is there.
            // For {"a":1,"b":2,"a":3} the index holds a at 0 and b at 1; the third key yields 0,
            // and the result is a = 3, b = 2.
            const auto [at, added] = top.names.try_emplace(name, members.size());
            if (added)
                members.emplace_back(name, nullptr);
            // The slot points into a vector that the next new member may reallocate, so it is good
            // only until the next key of this object. The name points to a key in the hash map,
            // which a rehash does not move.
            top.slot = &(members.begin() + static_cast<std::ptrdiff_t>(at->second))->second;
            top.name = &at->first;
        } else {
            // The sorted map does its own lookup, so names stays empty for this kind of document.
            const auto at = members.try_emplace(name, nullptr).first;
            top.slot = &at->second;
            top.name = &at->first;
        }
        return true;
    }
    bool end_object() override {
        m_stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_array() override {
        m_stack.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        // 406: a number that does not fit a double.
        throw JsonTextError(e.id == 406, position, MemberPath());
    }

private:
    struct Level {
        // Points into the parent's storage. It holds because a parent gains no item or member
        // while a child is still open.
        Json* container;
        std::unordered_map<std::string, size_t> names; // ordered objects: member name -> place
        Json* slot = nullptr;                          // objects: the member being read
        const std::string* name = nullptr;
    };

    // Stores value as the root, as the next array item or in the slot chosen by the last key, and
    // returns where it now lives so that Open can keep that address.
    Json* Put(Json&& value) {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Level& top = m_stack.back();
        if (top.container->is_array()) {
            auto& items = top.container->template get_ref<typename Json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *top.slot = std::move(value);
        return top.slot;
    }
    bool Place(Json&& value) {
        Put(std::move(value));
        return true;
    }
    bool Open(Json&& container) {
        // With 256 levels open, the next bracket would be level 257. The text is scanned again
        // from the start to find that bracket's byte position.
        if (m_stack.size() == kMaxJsonDepth)
            throw JsonTextError::TooDeep(FindTooDeepNesting(m_text));
        // Put runs before the push, so the new container is stored in its parent and not in
        // itself.
        m_stack.push_back({Put(std::move(container))});
        return true;
    }

    std::string MemberPath() const {
        std::string path;
        for (size_t i = 0; i < m_stack.size(); ++i) {
            const Level& level = m_stack[i];
            if (level.container->is_array()) {
                // The item being read: the last one when it is itself still open.
                const size_t items = level.container->size();
                // An outer array already holds its open child, so the index is size - 1; in the
                // innermost one the item being read is not stored yet, so it is size. An error at
                // the x of {"a":[[1],[2,x]]} gives "a"[1][1].
                path += fmt::format("[{}]", i + 1 < m_stack.size() ? items - 1 : items);
            } else if (level.name) {
                if (!path.empty())
                    path += '.';
                path += IsPlainName(*level.name) ? fmt::format("\"{}\"", *level.name) : "…";
            }
        }
        return path;
    }

    Json& m_root;
    std::string_view m_text;
    std::vector<Level> m_stack;
};

template <class Json> Json Read(std::string_view text) {
    Json root;
    Builder<Json> builder(root, text);
    // The result can be ignored, since parse_error throws instead of returning false.
    Json::sax_parse(text, &builder);
    return root;
}

} // namespace

// The base class is initialised first, so Describe reads member before it is moved into m_member.
JsonTextError::JsonTextError(bool numberOutOfRange, size_t byte, std::string member)
    : std::runtime_error(Describe(numberOutOfRange, byte, member)), m_numberOutOfRange(numberOutOfRange),
      m_byte(byte), m_member(std::move(member)) {}

JsonTextError::JsonTextError(size_t byte)
    : std::runtime_error(fmt::format("nested deeper than {} levels at byte {}", kMaxJsonDepth, byte)),
      m_numberOutOfRange(false), m_tooDeep(true), m_byte(byte) {}

JsonTextError JsonTextError::TooDeep(size_t byte) {
    return JsonTextError(byte);
}

nlohmann::ordered_json ReadOrderedJson(std::string_view text) {
    return Read<nlohmann::ordered_json>(text);
}

nlohmann::json ReadJson(std::string_view text) {
    return Read<nlohmann::json>(text);
}

size_t FindTooDeepNesting(std::string_view text) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Returns i + 1 because positions count from 1: for 257 opening brackets in a row the
            // result is 257.
            if (++depth > kMaxJsonDepth)
                return i + 1;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closing brackets are ignored at depth 0, which keeps the unsigned count from
            // wrapping.
            --depth;
        }
    }
    return 0;
}

// A null becomes an object first; another non-object type makes get_ref throw. A key that is
// already there would end up in the document twice.
void AppendMember(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value) {
    if (object.is_null())
        object = nlohmann::ordered_json::object();
    object.get_ref<nlohmann::ordered_json::object_t&>().emplace_back(std::move(key), std::move(value));
}

} // namespace engine
