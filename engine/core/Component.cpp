/*
 * Delivers lifecycle notifications to components and starts and stops their tasks. Activate,
 * Deactivate, SetEnabled and DestroySelf go through RunEnable and RunDisable, where
 * m_enabledCalled keeps OnEnable and OnDisable paired and Start is queued with the engine. Timed
 * invocations are coroutines started through StartTask, so its conditions apply to them too.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/core/TypeName.h"

namespace engine {

namespace {

// Lifecycle calls never unwind into the caller: the error is logged with the object.
template <class Fn> void Guarded(Behaviour* b, const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("{} of {} on {} failed: {}", what, DemangledName(typeid(*b)),
                               b->gameObject() ? b->gameObject()->Name() : "?", e.what()));
    }
}

} // namespace

Component::~Component() = default;

Transform* Component::transform() const {
    return m_gameObject ? m_gameObject->transform() : nullptr;
}

const std::string& Component::Name() const {
    static const std::string empty;
    return m_gameObject ? m_gameObject->Name() : empty;
}

void Component::Fields(FieldArchive&) {}

// A missing engine throws, while an inactive object is logged and gives an empty handle. The
// enabled flag is not looked at, so a disabled behaviour can start tasks.
TaskHandle Component::StartTask(Task task, std::string name) {
    Engine* engine = Engine::Current();
    if (!engine)
        throw std::logic_error("StartTask: no engine is running");
    if (!m_gameObject || !m_gameObject->ActiveInHierarchy()) {
        Log::Error(fmt::format("Task {} can't start: {} is inactive", name.empty() ? "task" : name, Name()));
        return {};
    }
    return engine->Tasks().Start(std::move(task), this, std::move(name));
}

void Component::StopAllTasks() {
    // The list is moved out first, so a change to m_tasks while a task is being stopped can't
    // disturb the loop. States that are already gone fail to lock and are skipped.
    auto tasks = std::move(m_tasks);
    m_tasks.clear();
    for (auto& weak : tasks)
        if (auto state = weak.lock())
            StopTask(*state);
}

void Component::RegisterMessage(const std::string& method, std::function<void(const std::string&)> handler) {
    m_messages[method] = std::move(handler);
}

bool Component::HandleMessage(const std::string& method, const std::string& text) {
    auto it = m_messages.find(method);
    if (it == m_messages.end())
        return false;
    auto handler = it->second; // the handler may replace itself
    handler(text);
    return true;
}

void Component::DestroySelf() {
    if (dynamic_cast<Transform*>(this) && m_gameObject && m_gameObject->IsAlive()) {
        Log::Error(fmt::format("Can't destroy the Transform of {}; destroy the object instead", Name()));
        return;
    }
    StopAllTasks();
    if (auto* b = dynamic_cast<Behaviour*>(this)) {
        // Asks for the delivered OnEnable, not m_enabled: a component that is enabled but was
        // never active is owed no OnDisable. Both notifications run before MarkDead.
        if (b->m_enabledCalled)
            b->RunDisable();
        if (b->m_awoken)
            Guarded(b, "OnDestroy", [&] { b->OnDestroy(); });
    }
    MarkDead();
    GameObject* owner = m_gameObject;
    if (!owner || owner->m_destroying)
        return; // the object deletes its components itself
    auto& list = owner->m_components;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == this) {
            // Ownership moves to a local so that the list is already consistent when the
            // destructor runs at return.
            std::unique_ptr<Component> self = std::move(*it);
            list.erase(it);
            return; // self deleted here
        }
    }
}

// Behaviour -----------------------------------------------------------------

Behaviour::~Behaviour() {
    if (m_updateSlot >= 0 && Engine::Current())
        Engine::Current()->UnregisterBehaviour(this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return m_enabled && gameObject() && gameObject()->ActiveInHierarchy() && IsAlive();
}

void Behaviour::SetEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // The flag is kept even when nothing is delivered: disabled on an inactive object, a behaviour
    // later gets Awake but no OnEnable.
    if (!gameObject() || !gameObject()->ActiveInHierarchy() || !m_awoken)
        return;
    if (enabled)
        RunEnable();
    else
        RunDisable();
}

void Behaviour::Activate() {
    if (!m_awoken) {
        // Set before the call, so an activation nested in Awake doesn't run it again.
        m_awoken = true;
        Guarded(this, "Awake", [&] { Awake(); });
        // Awake may have destroyed the component or deactivated its object; in either case
        // OnEnable must not follow here.
        if (!IsAlive() || !gameObject()->ActiveInHierarchy())
            return;
    }
    if (m_enabled)
        RunEnable();
}

void Behaviour::Deactivate() {
    if (m_enabledCalled)
        RunDisable();
}

void Behaviour::RunEnable() {
    if (m_enabledCalled)
        return;
    // Set, and registered with the engine, before OnEnable runs: if OnEnable disables the
    // behaviour, RunDisable finds the pair open and unregisters it.
    m_enabledCalled = true;
    if (Engine* engine = Engine::Current()) {
        engine->RegisterBehaviour(this);
        if (!m_started)
            engine->QueueStart(this);
    }
    Guarded(this, "OnEnable", [&] { OnEnable(); });
}

void Behaviour::RunDisable() {
    if (!m_enabledCalled)
        return;
    m_enabledCalled = false;
    if (Engine* engine = Engine::Current())
        engine->UnregisterBehaviour(this);
    Guarded(this, "OnDisable", [&] { OnDisable(); });
}

void Behaviour::Fields(FieldArchive& archive) {
    archive.Field("enabled", m_enabled);
}

namespace {

// fn is taken by value because the coroutine outlives the call that made it. With delay 2 and
// repeat 0.5 it runs after about 2, 2.5 and 3 seconds and so on; with repeat 0 it runs once.
Task InvokeAfter(std::function<void()> fn, float delay, float repeat) {
    co_await WaitSeconds(delay);
    for (;;) {
        fn();
        if (repeat <= 0)
            co_return;
        co_await WaitSeconds(repeat);
    }
}

} // namespace

void Behaviour::Invoke(const std::string& key, std::function<void()> fn, float delaySeconds) {
    InvokeRepeating(key, std::move(fn), delaySeconds, 0);
}

void Behaviour::InvokeRepeating(const std::string& key, std::function<void()> fn, float delaySeconds,
                                float repeatSeconds) {
    auto existing = m_invokes.find(key);
    if (existing != m_invokes.end() && existing->second.IsDone())
        m_invokes.erase(existing);
    // Several pending invocations of one key may exist; the map keeps the latest.
    m_invokes[key] = StartTask(InvokeAfter(std::move(fn), delaySeconds, repeatSeconds), "Invoke " + key);
}

void Behaviour::CancelInvoke(const std::string& key) {
    auto it = m_invokes.find(key);
    if (it == m_invokes.end())
        return;
    it->second.Stop();
    m_invokes.erase(it);
}

bool Behaviour::IsInvoking(const std::string& key) const {
    auto it = m_invokes.find(key);
    // A finished one-shot stays in the map, so finding the key isn't enough; the handle is asked
    // too.
    return it != m_invokes.end() && !it->second.IsDone();
}

} // namespace engine
