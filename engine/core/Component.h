// Component: something attached to a GameObject. Behaviour: a component with an
// enabled flag and the lifecycle notifications (Awake, OnEnable, Start, Update,
// LateUpdate, FixedUpdate, OnDisable, OnDestroy, 2D contacts, application pause/quit).
//
// Rules: Awake runs once, when the object is first active in the hierarchy (inside
// AddComponent when it already is); OnEnable/OnDisable follow "enabled and active in
// hierarchy"; Start runs once before the first Update; OnDestroy runs only for
// components that woke.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Task.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class FieldArchive;
class Collider2D;
struct Collision2D;
struct TaskState;
class Task;
class TaskHandle;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;
    const std::string& Name() const;

    // Scene documents and Instantiate read and write components through this.
    virtual void Fields(FieldArchive& archive);
    // After Instantiate or a document read filled the fields.
    virtual void OnFieldsLoaded() {}

    // Frame-stepped tasks owned by this component (see Task.h).
    TaskHandle StartTask(Task task, std::string name = {});
    void StopAllTasks();

    // SendMessage targets: a method reachable by name with one text argument.
    void RegisterMessage(const std::string& method, std::function<void(const std::string&)> handler);
    bool HandleMessage(const std::string& method, const std::string& text);

protected:
    void DestroySelf() override;

private:
    friend class GameObject;
    friend class TaskScheduler;
    GameObject* m_gameObject = nullptr;
    std::vector<std::weak_ptr<TaskState>> m_tasks;
    std::map<std::string, std::function<void(const std::string&)>, std::less<>> m_messages;
};

class Behaviour : public Component {
public:
    Behaviour() = default;
    ~Behaviour() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool HasAwoken() const { return m_awoken; }
    bool HasStarted() const { return m_started; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionStay2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D*) {}
    virtual void OnTriggerStay2D(Collider2D*) {}
    virtual void OnTriggerExit2D(Collider2D*) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Timed invocation: once after a delay, or repeating; keyed so it can be cancelled.
    void Invoke(const std::string& key, std::function<void()> fn, float delaySeconds);
    void InvokeRepeating(const std::string& key, std::function<void()> fn, float delaySeconds,
                         float repeatSeconds);
    void CancelInvoke(const std::string& key);
    bool IsInvoking(const std::string& key) const;

    void Fields(FieldArchive& archive) override;

private:
    friend class Component;
    friend class GameObject;
    friend class Engine;
    void Activate();   // object became active in hierarchy
    void Deactivate(); // object left the active hierarchy
    void RunEnable();
    void RunDisable();

    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false; // OnEnable delivered, OnDisable owed
    int m_updateSlot = -1;
    std::map<std::string, TaskHandle> m_invokes;
};

} // namespace engine
