/*
 * Drives the library's SAX parser with a builder that turns its events into a document in one
 * pass. The builder keeps a stack of the containers still open. A value becomes the root when the
 * stack is empty, is appended when the top is an array, and otherwise goes into the slot that the
 * preceding key event chose. On an error the same stack gives the path to the spot being read,
 * which leaves as part of a JsonTextError.
 */
#include "engine/core/JsonReader.h"

#include <fmt/format.h>

#include <unordered_map>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

std::string Describe(bool numberOutOfRange, size_t byte, const std::string& member) {
    std::string out =
        fmt::format("{} at byte {}", numberOutOfRange ? "number out of range" : "syntax error", byte);
    if (!member.empty())
        out += ", in member " + member;
    return out;
}

// Decides whether a member name may appear in an error text. The loop reads unsigned char so that
// the bytes of a non-ASCII UTF-8 name compare as 0x80 and up and are refused, whatever the sign of
// plain char.
bool IsPlainName(const std::string& name) {
    if (name.size() > 64)
        return false;
    for (const unsigned char c : name)
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\')
            return false;
    return true;
}

// Builds the document as the library's own DOM parser does, keeping an index of the
// member names of each object still open.
class OrderedBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit OrderedBuilder(Json& root) : m_root(root) {}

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
        auto& members = top.container->get_ref<Json::object_t&>();
        // A new name is indexed under the place it is about to take. In {"a":1,"b":2,"a":3} the
        // third key finds place 0 again, so nothing is appended and 3 overwrites 1.
        const auto [at, added] = top.names.try_emplace(name, members.size());
        if (added)
            members.emplace_back(name, nullptr);
        // Appending may move the members, so the slot is taken afresh at each key. It stays good
        // while the value is read, because this object gains no member until then.
        top.slot = &(members.begin() + static_cast<std::ptrdiff_t>(at->second))->second;
        top.name = &at->first;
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

    // Throws instead of returning false, so a half-built document never reaches the caller, and
    // the stack is still whole when the path is read from it.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        // 406: a number that does not fit a double.
        throw JsonTextError(e.id == 406, position, MemberPath());
    }

private:
    // One open container. The pointer leads into the parent's storage, which does not grow until
    // this level has been popped.
    struct Level {
        Json* container;
        std::unordered_map<std::string, size_t> names; // objects: member name -> place
        Json* slot = nullptr;                          // objects: the member being read
        const std::string* name = nullptr;
    };

    // Stores a value where the current state calls for it and returns its address there, which
    // Open needs to go on filling it.
    Json* Put(Json&& value) {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Level& top = m_stack.back();
        if (top.container->is_array()) {
            auto& items = top.container->get_ref<Json::array_t&>();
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
        // The empty container goes into its parent first and is filled in place, so closing it
        // only pops the stack.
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
                // For {"a":[[1,x the outer array already holds the open inner one, giving [0],
                // while the inner array is waiting for its second item, giving [1]: "a"[0][1].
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
    std::vector<Level> m_stack;
};

} // namespace

// The base class is initialised first, so Describe reads the member text before it is moved into
// m_member.
JsonTextError::JsonTextError(bool numberOutOfRange, size_t byte, std::string member)
    : std::runtime_error(Describe(numberOutOfRange, byte, member)), m_numberOutOfRange(numberOutOfRange),
      m_byte(byte), m_member(std::move(member)) {}

Json ReadOrderedJson(std::string_view text) {
    Json root;
    OrderedBuilder builder(root);
    // The result needs no check because errors arrive as exceptions. Empty text and anything but
    // white space after the document count as errors too.
    Json::sax_parse(text, &builder);
    return root;
}

// A null value becomes an object first; any other type that is not an object makes get_ref throw.
// A key already present would be stored a second time.
void AppendMember(Json& object, std::string key, Json value) {
    if (object.is_null())
        object = Json::object();
    object.get_ref<Json::object_t&>().emplace_back(std::move(key), std::move(value));
}

} // namespace engine
