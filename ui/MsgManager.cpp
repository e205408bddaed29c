/*
 * Keeps, for each message name, an ordered list of handlers that share one parameter type.
 * Register overloads wrap their target in a Handler and pass it to Add, which enforces the shared
 * type; Send goes through Deliver, which checks the type again and calls the handlers with an
 * untyped pointer to the value. That check is what makes the cast inside each handler valid.
 */
#include "ui/MsgManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

namespace Map {

std::string ToString(MsgName name) {
    switch (name) {
    case MsgName::RegionChange:
        return "RegionChange";
    case MsgName::CreatePopEnd:
        return "CreatePopEnd";
    case MsgName::SavePopEnd:
        return "SavePopEnd";
    case MsgName::CleanAllRegion:
        return "CleanAllRegion";
    case MsgName::CleanAllLand:
        return "CleanAllLand";
    case MsgName::LandChange:
        return "LandChange";
    case MsgName::RegionPopEnd:
        return "RegionPopEnd";
    case MsgName::FixedPointSelect:
        return "FixedPointSelect";
    case MsgName::FixedPointClear:
        return "FixedPointClear";
    case MsgName::AreaChange:
        return "AreaChange";
    case MsgName::CleanAllArea:
        return "CleanAllArea";
    case MsgName::CleanAllTreasure:
        return "CleanAllTreasure";
    case MsgName::TreasureChange:
        return "TreasureChange";
    case MsgName::RegionPopDetailEnd:
        return "RegionPopDetailEnd";
    }
    // Reached for values with no case above: 14 becomes "14".
    return std::to_string(static_cast<int32_t>(name));
}

namespace {
std::string Describe(std::type_index t) {
    return t == typeid(void) ? std::string("no value") : engine::DemangledName(t.name());
}
} // namespace

void MsgManager::Register(MsgName name, const void* target, const std::string& key, std::function<void()> fn,
                          engine::Component* component) {
    // The "key:" prefix must match the one UnRegister adds, or the handler can't be found again.
    // Whether a component was given is stored separately, so Deliver can tell a destroyed
    // component from a handler that never had one.
    Handler h{target, "key:" + key, component, component != nullptr,
              [fn = std::move(fn)](const void*) { fn(); }};
    Add(name, typeid(void), std::move(h));
}

void MsgManager::Add(MsgName name, std::type_index parameter, Handler handler) {
    auto it = RegisteredMsgs.find(name);
    if (it == RegisteredMsgs.end()) {
        RegisteredMsgs.emplace(name, Multicast{parameter, {std::move(handler)}});
        return;
    }
    Multicast& entry = it->second;
    if (entry.handlers.empty()) {
        entry.parameter = parameter; // an emptied list takes any signature again
    } else if (entry.parameter != parameter) {
        throw DelegateSignatureException(
            fmt::format("handlers of {} take {}; a handler taking {} can't join them", ToString(name),
                        Describe(entry.parameter), Describe(parameter)));
    }
    entry.handlers.push_back(std::move(handler));
}

void MsgManager::Remove(MsgName name, const void* target, const std::string& method) {
    auto it = RegisteredMsgs.find(name);
    if (it == RegisteredMsgs.end())
        return;
    auto& handlers = it->second.handlers;
    // Searches from the back, so if the same handler was registered twice, the newest registration
    // goes first and one remains.
    for (auto h = handlers.rbegin(); h != handlers.rend(); ++h) {
        if (h->target == target && h->method == method) {
            // A reverse iterator's base() points one element past it, so stepping on first gives
            // the forward iterator to the match itself: for index 1, h.base() is index 2 and
            // next(h).base() is index 1.
            handlers.erase(std::next(h).base());
            return;
        }
    }
}

void MsgManager::UnRegister(MsgName name) {
    // The parameter type goes with the entry, so the next registration may choose another.
    RegisteredMsgs.erase(name);
}

void MsgManager::Send(MsgName name) {
    Deliver(name, typeid(void), nullptr);
}

void MsgManager::Deliver(MsgName name, std::type_index parameter, const void* value) {
    auto it = RegisteredMsgs.find(name);
    if (it == RegisteredMsgs.end() || it->second.handlers.empty())
        return;
    // Thrown before any handler runs. A name without handlers has already returned, so sending any
    // type to it is silent.
    if (it->second.parameter != parameter)
        throw InvalidCastException(fmt::format("{}: handlers take {}, the message carries {}", ToString(name),
                                               Describe(it->second.parameter), Describe(parameter)));
    // Handlers may register or unregister while running, which would invalidate iterators into the
    // live list. With the copy, one added now waits for the next send, and one removed now is
    // still called in this one.
    const std::vector<Handler> snapshot = it->second.handlers;
    for (const Handler& h : snapshot) {
        if (h.targetIsComponent) {
            engine::Component* c = h.component.Get();
            // A destroyed component's memory is gone: calling it would crash, so it is skipped.
            if (!c)
                continue;
            if (c->gameObject() && !c->gameObject()->ActiveInHierarchy()) {
                engine::Log::Error(c->gameObject()->Name() + " is On disable in" + ToString(name));
                continue;
            }
        }
        h.call(value);
    }
}

} // namespace Map
