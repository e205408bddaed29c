// OrderedDictionary<V>: a table from text keys to values that remembers the order in
// which keys were first added and hands its entries back in that order. The map tables
// (cells, regions, refresh settings) are written to the map file in this order.
//
//   Map::OrderedDictionary<int> counts;
//   counts["3"] = 2;                       // adds "3", or replaces its value
//   if (!counts.TryAdd("3", 5).second) ... // "3" is there already; nothing changes
//   for (const auto& [key, value] : counts) ...
//
// References to values stay valid while entries are added (the entries live in a
// deque); nothing is ever removed.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Map {

template <class V> class OrderedDictionary {
public:
    using Entry = std::pair<const std::string, V>;
    using const_iterator = typename std::deque<Entry>::const_iterator;
    using iterator = typename std::deque<Entry>::iterator;

    OrderedDictionary() = default;
    OrderedDictionary(const OrderedDictionary&) = default;
    OrderedDictionary(OrderedDictionary&&) noexcept = default;
    // Entries have constant keys, so assignment builds anew and swaps.
    OrderedDictionary& operator=(const OrderedDictionary& other) {
        if (this != &other) {
            OrderedDictionary copy(other);
            Swap(copy);
        }
        return *this;
    }
    OrderedDictionary& operator=(OrderedDictionary&& other) noexcept {
        Swap(other);
        return *this;
    }
    OrderedDictionary(std::initializer_list<std::pair<std::string, V>> entries) {
        for (const auto& [key, value] : entries)
            (*this)[key] = value;
    }

    // The value under key, added with V's default when the key is new.
    V& operator[](std::string_view key) {
        if (V* existing = Find(key))
            return *existing;
        return *TryAdd(std::string(key), V{}).first;
    }

    // Adds key with value unless the key is there; returns the stored value and whether
    // it was added.
    std::pair<V*, bool> TryAdd(std::string key, V value) {
        if (V* existing = Find(key))
            return {existing, false};
        m_index.emplace(key, m_entries.size());
        Entry& added = m_entries.emplace_back(std::move(key), std::move(value));
        return {&added.second, true};
    }

    V* Find(std::string_view key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    const V* Find(std::string_view key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    bool Contains(std::string_view key) const { return m_index.find(key) != m_index.end(); }

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    // Same entries in the same order.
    bool operator==(const OrderedDictionary& other) const { return m_entries == other.m_entries; }

    void Swap(OrderedDictionary& other) noexcept {
        m_entries.swap(other.m_entries);
        m_index.swap(other.m_index);
    }

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    std::deque<Entry> m_entries;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_index;
};

} // namespace Map
