// Internal calls behind the engine types of the host API assembly (Kestrel.Object,
// GameObject, Component, Behaviour, Transform, Log, Time), and the conversions between
// native engine objects and their managed wrappers.
//
// Managed code refers to native objects by instance id, so a wrapper of a destroyed
// object is harmless: every call looks the id up and finds nothing.
#pragma once

#include "engine/mono/Types.h"

#include <functional>

namespace engine {
class Object;
class GameObject;
class Component;
struct Collision2D;
} // namespace engine

namespace engine::mono {

class Domain;

// Status codes the managed side turns into exceptions (GameObject.ThrowOnStatus).
enum ComponentStatus : int {
    ComponentOk = 0,
    ComponentNullReceiver = 1,
    ComponentNotAComponentType = 2,
    ComponentCannotAdd = 3,
};

// Handlers of GameObject.AddComponent/GetComponent. The defaults know host types only;
// the hot-fix host replaces them with handlers that also take hot-fix classes.
using ComponentHandler =
    std::function<int(GameObject* receiver, MonoReflectionType* type, MonoObject** result)>;
struct EngineHooks {
    ComponentHandler addComponent;
    ComponentHandler getComponent;
    // Behaviour.StartTask(IEnumerator) on a component.
    std::function<void(Component* owner, MonoObject* enumerator)> startTask;
};
EngineHooks& Hooks();

// Registers the internal calls (once per process; before any domain runs code).
void RegisterEngineBindings();

// The managed wrapper of a native object in the current domain (nullptr for none).
MonoObject* Wrap(Object* object);
// The native object behind a managed wrapper, or nullptr when there is none (or it
// has been destroyed).
Object* Unwrap(MonoObject* wrapper);
int InstanceIdOf(MonoObject* wrapper);
// A managed Kestrel.Collision2D for one contact (the other object and collider, and
// the receiver's collider), in the current domain; nullptr without one.
MonoObject* WrapCollision(const Collision2D& contact);
// Makes a managed object (a hot-fix instance) the wrapper of the native object id.
void Link(MonoObject* instance, int instanceId);

// The engine's own add/get component for a host type (what the defaults do).
int AddHostComponent(GameObject* go, MonoReflectionType* type, MonoObject** result);
int GetHostComponent(GameObject* go, MonoReflectionType* type, MonoObject** result);

} // namespace engine::mono
