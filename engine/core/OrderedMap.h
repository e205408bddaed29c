// OrderedMap<V>: a text-keyed map that hands its entries back in the order their keys
// were first added, for tables that files write in map order. Assigning to an existing
// key keeps its place. Lookups go through a hash index, so a table of 100,000 entries
// costs no more per lookup than one of ten. Keys are fixed once added: change an entry's
// value, never its key.
//
// OrderedMap keeps its entries in one vector, quick to fill and to copy (rows of a table
// by the ten thousand). StableOrderedMap keeps them in a deque with constant keys:
// references to values stay valid while entries are added (not across Erase), for tables
// whose cells are held while others are added.
//
//   engine::OrderedMap<std::string> names;
//   names["1"] = "warrior";                 // adds "1", or replaces its value
//   if (!names.TryAdd("1", "mage").second)  // "1" is there already; nothing changes
//   for (const auto& [key, value] : names) ...
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

template <class V, class Entries = std::vector<std::pair<std::string, V>>> class OrderedMap {
public:
    using Entry = typename Entries::value_type;
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;

    OrderedMap() = default;
    OrderedMap(const OrderedMap&) = default;
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(const OrderedMap& other) {
        if (this == &other)
            return *this;
        if constexpr (kMutableEntries) {
            m_entries = other.m_entries;
            m_index = other.m_index;
        } else {
            // Entries with constant keys cannot be assigned: build anew and swap.
            OrderedMap copy(other);
            Swap(copy);
        }
        return *this;
    }
    OrderedMap& operator=(OrderedMap&& other) noexcept {
        Swap(other);
        return *this;
    }
    OrderedMap(std::initializer_list<std::pair<std::string, V>> entries) {
        for (const auto& [key, value] : entries)
            (*this)[key] = value;
    }

    // The value under key, added with V's default when the key is new.
    V& operator[](std::string_view key) {
        if (V* existing = Find(key))
            return *existing;
        return Append(std::string(key), V{});
    }

    // Adds key with value unless the key is there; returns the stored value and whether
    // it was added.
    std::pair<V*, bool> TryAdd(std::string key, V value) {
        if (V* existing = Find(key))
            return {existing, false};
        return {&Append(std::move(key), std::move(value)), true};
    }

    // The value under key, or nullptr.
    V* Find(std::string_view key) {
        const auto at = m_index.find(key);
        return at == m_index.end() ? nullptr : &m_entries[at->second].second;
    }
    const V* Find(std::string_view key) const {
        const auto at = m_index.find(key);
        return at == m_index.end() ? nullptr : &m_entries[at->second].second;
    }
    bool Contains(std::string_view key) const { return m_index.find(key) != m_index.end(); }
    // The value under key, or fallback when there is none.
    const V& Get(std::string_view key, const V& fallback) const {
        const V* value = Find(key);
        return value ? *value : fallback;
    }

    // Removes key; the entries after it move up one place. Whether it was there.
    bool Erase(std::string_view key) {
        const auto at = m_index.find(key);
        if (at == m_index.end())
            return false;
        const size_t place = at->second;
        m_index.erase(at);
        if constexpr (kMutableEntries) {
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(place));
        } else {
            // Constant keys cannot move up: the entries are rebuilt without the gap.
            Entries kept;
            for (size_t i = 0; i < m_entries.size(); ++i)
                if (i != place)
                    kept.emplace_back(m_entries[i].first, std::move(m_entries[i].second));
            m_entries.swap(kept);
        }
        for (size_t i = place; i < m_entries.size(); ++i)
            m_index.find(m_entries[i].first)->second = i;
        return true;
    }
    void Clear() {
        m_entries.clear();
        m_index.clear();
    }
    void Reserve(size_t n) {
        if constexpr (requires { m_entries.reserve(n); })
            m_entries.reserve(n);
        m_index.reserve(n);
    }

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    // Same entries in the same order.
    bool operator==(const OrderedMap& other) const { return m_entries == other.m_entries; }

    void Swap(OrderedMap& other) noexcept {
        m_entries.swap(other.m_entries);
        m_index.swap(other.m_index);
    }

private:
    // A key that is not there yet, with its value, at the end.
    V& Append(std::string key, V value) {
        m_index.emplace(key, m_entries.size());
        return m_entries.emplace_back(std::move(key), std::move(value)).second;
    }

    static constexpr bool kMutableEntries = std::is_move_assignable_v<Entry>;

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    Entries m_entries;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_index; // key -> place in m_entries
};

template <class V> using StableOrderedMap = OrderedMap<V, std::deque<std::pair<const std::string, V>>>;

} // namespace engine
