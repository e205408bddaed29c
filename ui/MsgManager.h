// MsgManager: the map editor's message bus. Panels and views register handlers under a
// MsgName and send messages without holding references to each other. Handlers run at
// once, in registration order; a handler whose component sits on an inactive object is
// skipped with an error line.
//
//   auto& bus = Map::MsgManager::Instance();
//   bus.Register<int>(Map::MsgName::LandChange, this, &MapEditorView::OnLandSelect);
//   bus.Send<int>(Map::MsgName::LandChange, 3);
//   bus.UnRegister<int>(Map::MsgName::LandChange, this, &MapEditorView::OnLandSelect);
//
// A handler's identity is its target object and method, so the same member function
// registered and removed from different places matches. Handlers given as plain
// callables carry an explicit target and key instead.
#pragma once

#include "engine/core/Component.h"
#include "ui/MsgName.h"
#include "ui/Singleton.h"

#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace Map {

// Sending a value of one type to handlers of another.
class InvalidCastException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Registering a handler whose signature differs from the ones under the name.
class DelegateSignatureException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class MsgManager : public CoolFramework::Singleton<MsgManager> {
    friend class CoolFramework::Singleton<MsgManager>;
    MsgManager() = default;

public:
    struct Handler {
        const void* target = nullptr;             // identity, with method
        std::string method;                       // bytes of the member/function pointer, or a key
        engine::Ref<engine::Component> component; // set when the target is a component
        bool targetIsComponent = false;
        std::function<void(const void* value)> call;
    };
    struct Multicast {
        std::type_index parameter = typeid(void); // void: handlers without a parameter
        std::vector<Handler> handlers;
    };

    std::map<MsgName, Multicast> RegisteredMsgs;

    // Member functions.
    template <class C> void Register(MsgName name, C* target, void (C::*method)()) {
        Add(name, typeid(void), Make(target, method, [target, method](const void*) { (target->*method)(); }));
    }
    template <class T, class C> void Register(MsgName name, C* target, void (C::*method)(T)) {
        Add(name, typeid(Plain<T>), Make(target, method, [target, method](const void* v) {
                (target->*method)(*static_cast<const Plain<T>*>(v));
            }));
    }
    template <class C> void UnRegister(MsgName name, C* target, void (C::*method)()) {
        Remove(name, target, Bytes(method));
    }
    template <class T, class C> void UnRegister(MsgName name, C* target, void (C::*method)(T)) {
        Remove(name, target, Bytes(method));
    }

    // Free functions.
    void Register(MsgName name, void (*fn)()) {
        Add(name, typeid(void), Make<void>(nullptr, fn, [fn](const void*) { fn(); }));
    }
    template <class T> void Register(MsgName name, void (*fn)(T)) {
        Add(name, typeid(Plain<T>),
            Make<void>(nullptr, fn, [fn](const void* v) { fn(*static_cast<const Plain<T>*>(v)); }));
    }
    void UnRegister(MsgName name, void (*fn)()) { Remove(name, nullptr, Bytes(fn)); }
    template <class T> void UnRegister(MsgName name, void (*fn)(T)) { Remove(name, nullptr, Bytes(fn)); }

    // Callables, identified by target and key.
    void Register(MsgName name, const void* target, const std::string& key, std::function<void()> fn,
                  engine::Component* component = nullptr);
    template <class T>
    void Register(MsgName name, const void* target, const std::string& key, std::function<void(T)> fn,
                  engine::Component* component = nullptr) {
        Handler h{target, "key:" + key, component, component != nullptr,
                  [fn = std::move(fn)](const void* v) { fn(*static_cast<const Plain<T>*>(v)); }};
        Add(name, typeid(Plain<T>), std::move(h));
    }
    void UnRegister(MsgName name, const void* target, const std::string& key) {
        Remove(name, target, "key:" + key);
    }

    // Removes the name's entry with all its handlers.
    void UnRegister(MsgName name);

    void Send(MsgName name);
    template <class T> void Send(MsgName name, const T& value) { Deliver(name, typeid(Plain<T>), &value); }

private:
    template <class T> using Plain = std::remove_cvref_t<T>;

    template <class P> static std::string Bytes(P pointer) {
        std::string out(sizeof(P), '\0');
        std::memcpy(out.data(), &pointer, sizeof(P));
        return out;
    }
    template <class C, class P, class Fn> static Handler Make(C* target, P method, Fn&& fn) {
        Handler h;
        h.target = target;
        h.method = Bytes(method);
        if constexpr (std::is_base_of_v<engine::Component, C>) {
            h.component = target;
            h.targetIsComponent = true;
        }
        h.call = std::forward<Fn>(fn);
        return h;
    }

    void Add(MsgName name, std::type_index parameter, Handler handler);
    void Remove(MsgName name, const void* target, const std::string& method);
    void Deliver(MsgName name, std::type_index parameter, const void* value);
};

} // namespace Map
