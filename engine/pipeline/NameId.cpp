/*
 * Interns strings as small integers: a map finds the id of a string, and a list indexed by id
 * leads back to it.
 */
#include "engine/pipeline/NameId.h"

#include <deque>
#include <unordered_map>

namespace engine {

namespace {
struct Table {
    std::unordered_map<std::string, int> ids;
    // The empty first entry makes 1 the first id and answers unknown ids. Appending to a deque
    // moves no element, so references from NameOf stay valid.
    std::deque<std::string> names{std::string()};
};
Table& GetTable() {
    static Table table;
    return table;
}
} // namespace

int NameId::Of(std::string_view name) {
    Table& t = GetTable();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end())
        return it->second;
    const int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& NameId::NameOf(int id) {
    Table& t = GetTable();
    if (id <= 0 || id >= static_cast<int>(t.names.size()))
        return t.names[0];
    return t.names[static_cast<size_t>(id)];
}

} // namespace engine
