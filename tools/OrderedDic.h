// OrderedDic<V>: a text-keyed map that keeps entries in insertion order, as the table
// tools need for type maps and rows (the file formats write entries in map order).
// Assigning to an existing key keeps its position. Lookups go through a hash index, so
// a row of 100,000 columns read from a file costs no more per column than a row of ten.
// Keys are fixed once added: change an entry's value, never its key.
//
//   OrderedDic<std::string> dic;
//   dic["1"] = "warrior";
//   for (const auto& [key, value] : dic) ...
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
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
        m_index.emplace(std::string(key), m_entries.size());
        m_entries.emplace_back(std::string(key), V{});
        return m_entries.back().second;
    }

    iterator find(std::string_view key) {
        const auto at = m_index.find(key);
        return at == m_index.end() ? m_entries.end()
                                   : m_entries.begin() + static_cast<std::ptrdiff_t>(at->second);
    }
    const_iterator find(std::string_view key) const {
        const auto at = m_index.find(key);
        return at == m_index.end() ? m_entries.end()
                                   : m_entries.begin() + static_cast<std::ptrdiff_t>(at->second);
    }
    bool contains(std::string_view key) const { return m_index.find(key) != m_index.end(); }
    // The value under key, or fallback when there is none.
    const V& get(std::string_view key, const V& fallback) const {
        const auto it = find(key);
        return it == m_entries.end() ? fallback : it->second;
    }
    bool erase(std::string_view key) {
        const auto at = m_index.find(key);
        if (at == m_index.end())
            return false;
        const size_t place = at->second;
        m_index.erase(at);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(place));
        for (size_t i = place; i < m_entries.size(); ++i)
            m_index.find(m_entries[i].first)->second = i;
        return true;
    }

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() {
        m_entries.clear();
        m_index.clear();
    }
    void reserve(size_t n) {
        m_entries.reserve(n);
        m_index.reserve(n);
    }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    // Same entries in the same order.
    bool operator==(const OrderedDic& other) const { return m_entries == other.m_entries; }

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_index; // key -> place in m_entries
};

} // namespace CoolFramework
