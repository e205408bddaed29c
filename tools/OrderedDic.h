// OrderedDic<V>: a text-keyed map that keeps entries in insertion order, as the table
// tools need for type maps and rows (the file formats write entries in map order).
// Assigning to an existing key keeps its position. Lookups are linear: the maps here
// hold a handful to a few dozen entries.
//
//   OrderedDic<std::string> dic;
//   dic["1"] = "warrior";
//   for (const auto& [key, value] : dic) ...
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CoolFramework {

template <class V> class OrderedDic {
public:
    using Entry = std::pair<std::string, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedDic() = default;
    OrderedDic(std::initializer_list<Entry> entries) {
        for (const auto& e : entries)
            (*this)[e.first] = e.second;
    }

    V& operator[](std::string_view key) {
        if (auto it = find(key); it != m_entries.end())
            return it->second;
        m_entries.emplace_back(std::string(key), V{});
        return m_entries.back().second;
    }

    iterator find(std::string_view key) {
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry& e) { return e.first == key; });
    }
    const_iterator find(std::string_view key) const {
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry& e) { return e.first == key; });
    }
    bool contains(std::string_view key) const { return find(key) != m_entries.end(); }
    // The value under key, or fallback when there is none.
    const V& get(std::string_view key, const V& fallback) const {
        const auto it = find(key);
        return it == m_entries.end() ? fallback : it->second;
    }
    bool erase(std::string_view key) {
        const auto it = find(key);
        if (it == m_entries.end())
            return false;
        m_entries.erase(it);
        return true;
    }

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }
    void reserve(size_t n) { m_entries.reserve(n); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    bool operator==(const OrderedDic&) const = default;

private:
    std::vector<Entry> m_entries;
};

} // namespace CoolFramework
