// UICallbacks: the handler lists of widgets and listeners. Assigning a function replaces
// the list; Add appends; AddOnce with a key skips a handler already added under it (the
// "add the completion handler once" idiom of windows that reopen).
//
//   button->onClick = [] { Close(); };
//   tween->onFinished.AddOnce("toast", [this] { CloseSelf(); });
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

template <class... Args> class UICallbacks {
public:
    using Fn = std::function<void(Args...)>;

    UICallbacks() = default;
    UICallbacks& operator=(Fn fn) {
        Clear();
        if (fn)
            Add(std::move(fn));
        return *this;
    }
    // Returns an id for Remove.
    int Add(Fn fn, std::string key = {}) {
        const int id = m_nextId++;
        m_entries.push_back({id, std::move(key), std::move(fn)});
        return id;
    }
    // Adds unless a handler under this key is already there; returns whether it added.
    bool AddOnce(const std::string& key, Fn fn) {
        if (Has(key))
            return false;
        Add(std::move(fn), key);
        return true;
    }
    bool Has(const std::string& key) const {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
    }
    void Remove(int id) {
        std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
    }
    void Remove(const std::string& key) {
        std::erase_if(m_entries, [&](const Entry& e) { return e.key == key; });
    }
    void Clear() { m_entries.clear(); }
    bool Empty() const { return m_entries.empty(); }
    size_t Size() const { return m_entries.size(); }
    explicit operator bool() const { return !m_entries.empty(); }

    // Handlers may add or remove handlers while being called; the call sees a snapshot.
    void Invoke(Args... args) const {
        const std::vector<Entry> snapshot = m_entries;
        for (const Entry& e : snapshot)
            if (e.fn)
                e.fn(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        int id;
        std::string key;
        Fn fn;
    };
    std::vector<Entry> m_entries;
    int m_nextId = 1;
};

} // namespace engine
