/*
 * Native half of the Kestrel.* managed API: the functions that managed code calls into, plus the
 * conversions between engine objects and their managed wrappers. Managed code mostly names an
 * object by its int instance id, which is looked up again on each call, so an id that no longer
 * resolves gives a neutral result such as 0, null or no effect. Wrap goes from an engine object to
 * its managed counterpart, and Unwrap goes back through the id field that the current domain
 * caches. Component lookups and additions go first to the handlers in Hooks(), with the host
 * versions below as fallback. RegisterEngineBindings ties the functions to their managed names.
 */
#include "engine/mono/EngineBindings.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Physics2D.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/mono/Classes.h"
#include "engine/mono/Domain.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/ManagedPeer.h"
#include "engine/mono/Runtime.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace engine::mono {
namespace {

// Native errors never unwind through managed frames: they are logged and the call
// gives its fallback value.
template <class R, class Fn> R Guard(const char* what, R fallback, Fn&& fn) {
    // Callers spell out R, because a plain nullptr fallback would otherwise deduce std::nullptr_t
    // instead of the pointer type.
    try {
        return fn();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("{} failed: {}", what, e.what()));
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to log, so only the call's
        // name is written.
        Log::Error(fmt::format("{} failed", what));
    }
    return fallback;
}
// Runs fn through Guard with a dummy int result, so both forms share one set of catch handlers.
template <class Fn> void GuardVoid(const char* what, Fn&& fn) {
    Guard<int>(what, 0, [&] {
        fn();
        return 0;
    });
}

// Gives nullptr both for an id that resolves to nothing and for an object of another type: a
// Transform's id passed to Find<GameObject> finds nothing. Callers therefore need one null check
// for both cases.
template <class T> T* Find(int id) {
    return dynamic_cast<T*>(Object::FindByInstanceId(id));
}

// The type check comes before the field is handed out, because the field is only meaningful on
// instances of this domain's Kestrel.Object class. With no current domain there is no class to
// check against, so the result is nullptr as well.
MonoClassField* IdField(MonoObject* object) {
    Domain* d = Runtime::CurrentDomain();
    if (!d || !IsInstanceOf(object, d->HostObjectClass()))
        return nullptr;
    return d->HostObjectIdField();
}

// The name comes without its namespace, so Kestrel.Transform yields "Transform". The component
// handlers below compare and create by this short name.
std::string SimpleClassName(MonoReflectionType* type) {
    return mono_class_get_name(ClassOf(type));
}

// ---- Kestrel.Object
MonoString* Object_GetName(int id) {
    return Guard<MonoString*>("Object.name", nullptr, [&] {
        Object* o = Object::FindByInstanceId(id);
        if (auto* c = dynamic_cast<Component*>(o))
            return NewString(c->Name());
        return o ? NewString(o->Name()) : nullptr;
    });
}
void Object_SetName(int id, MonoString* name) {
    GuardVoid("Object.name", [&] {
        Object* o = Object::FindByInstanceId(id);
        // Naming a component renames the game object it sits on. Only a component without a game
        // object, or an object that is no component, takes the name itself.
        if (auto* c = dynamic_cast<Component*>(o); c && c->gameObject())
            c->gameObject()->SetName(ToUtf8(name));
        else if (o)
            o->SetName(ToUtf8(name));
    });
}
MonoObject* Object_Wrap(int id) {
    return Guard<MonoObject*>("Object.Wrap", nullptr, [&] { return Wrap(Object::FindByInstanceId(id)); });
}
MonoBoolean Object_IsAlive(int id) {
    // Alive means that the id still resolves. The answer comes from the engine's lookup and not
    // from the wrapper, since a managed wrapper can outlive its native object.
    return Object::FindByInstanceId(id) != nullptr;
}
void Object_Destroy(int id, float delay) {
    GuardVoid("Object.Destroy", [&] { Object::Destroy(Object::FindByInstanceId(id), delay); });
}
void Object_DestroyImmediate(int id) {
    GuardVoid("Object.DestroyImmediate", [&] { Object::DestroyImmediate(Object::FindByInstanceId(id)); });
}

// ---- Kestrel.GameObject
int GameObject_Create(MonoString* name) {
    // A failed creation is logged and gives 0, the id that InstanceIdOf and Unwrap also treat as
    // no object.
    return Guard<int>("new GameObject", 0, [&] { return GameObject::Create(ToUtf8(name))->GetInstanceID(); });
}
int GameObject_GetTransform(int id) {
    auto* go = Find<GameObject>(id);
    return go ? go->transform()->GetInstanceID() : 0;
}
MonoBoolean GameObject_GetActive(int id, MonoBoolean inHierarchy) {
    auto* go = Find<GameObject>(id);
    return go && (inHierarchy ? go->ActiveInHierarchy() : go->ActiveSelf());
}
void GameObject_SetActive(int id, MonoBoolean value) {
    GuardVoid("GameObject.SetActive", [&] {
        if (auto* go = Find<GameObject>(id))
            go->SetActive(value != 0);
    });
}
MonoString* GameObject_GetTag(int id) {
    auto* go = Find<GameObject>(id);
    return go ? NewString(go->Tag()) : nullptr;
}
void GameObject_SetTag(int id, MonoString* tag) {
    if (auto* go = Find<GameObject>(id))
        go->SetTag(ToUtf8(tag));
}
int GameObject_GetLayer(int id) {
    auto* go = Find<GameObject>(id);
    return go ? go->Layer() : 0;
}
void GameObject_SetLayer(int id, int layer) {
    GuardVoid("GameObject.layer", [&] {
        if (auto* go = Find<GameObject>(id))
            go->SetLayer(layer);
    });
}
int GameObject_Find(MonoString* name) {
    return Guard<int>("GameObject.Find", 0, [&] {
        GameObject* go = GameObject::Find(ToUtf8(name));
        return go ? go->GetInstanceID() : 0;
    });
}
// Shared path of AddComponent and GetComponent. The result is cleared before anything can fail, so
// the managed caller sees null after an early return or an exception, and the handlers may leave
// it untouched when they have nothing to give. The returned code tells the cases apart.
int RunComponentHandler(const ComponentHandler& handler, const ComponentHandler& fallback, MonoObject* self,
                        MonoReflectionType* type, MonoObject** result) {
    *result = nullptr;
    // An exception in either handler is reported as ComponentCannotAdd, for a get as well as an
    // add. The casts to int below keep every return of the lambda at one type, which its return
    // type deduction requires.
    return Guard<int>("component call", ComponentCannotAdd, [&] {
        // A null wrapper, one whose object is gone and one that is not a GameObject all end up as
        // nullptr here, and so as ComponentNullReceiver.
        auto* go = dynamic_cast<GameObject*>(Unwrap(self));
        if (!go)
            return static_cast<int>(ComponentNullReceiver);
        if (!type)
            return static_cast<int>(ComponentNotAComponentType);
        // An installed hook replaces the host version entirely; a hook that wants host types
        // handled as well has to call AddHostComponent or GetHostComponent itself.
        return handler ? handler(go, type, result) : fallback(go, type, result);
    });
}
int GameObject_AddComponent(MonoObject* self, MonoReflectionType* type, MonoObject** result) {
    return RunComponentHandler(Hooks().addComponent, AddHostComponent, self, type, result);
}
int GameObject_GetComponent(MonoObject* self, MonoReflectionType* type, MonoObject** result) {
    return RunComponentHandler(Hooks().getComponent, GetHostComponent, self, type, result);
}

// ---- Kestrel.Component / Behaviour
int Component_GetGameObject(int id) {
    auto* c = Find<Component>(id);
    return c && c->gameObject() ? c->gameObject()->GetInstanceID() : 0;
}
MonoBoolean Behaviour_GetEnabled(int id) {
    auto* b = Find<Behaviour>(id);
    return b && b->Enabled();
}
void Behaviour_SetEnabled(int id, MonoBoolean value) {
    GuardVoid("Behaviour.enabled", [&] {
        if (auto* b = Find<Behaviour>(id))
            b->SetEnabled(value != 0);
    });
}
void Behaviour_StartTask(int id, MonoObject* routine) {
    GuardVoid("Behaviour.StartTask", [&] {
        auto* c = Find<Component>(id);
        // Running the routine is left to the hook. Without one installed, the call does nothing.
        if (c && routine && Hooks().startTask)
            Hooks().startTask(c, routine);
    });
}
void Behaviour_StopAllTasks(int id) {
    if (auto* c = Find<Component>(id))
        c->StopAllTasks();
}

// ---- Kestrel.Transform
enum Which { kPosition, kLocalPosition, kLocalScale, kLossyScale, kEuler };
// The enum's order is part of the contract with the managed caller, which passes plain numbers: 0
// position, 1 local position, 2 local scale, 3 lossy scale, 4 Euler angles. The output is reset
// first, so an unknown id or number leaves a default Vector3 and not the caller's old contents.
void Transform_Get(int id, int which, Vector3* out) {
    *out = {};
    auto* t = Find<Transform>(id);
    if (!t)
        return;
    switch (which) {
    case kPosition:
        *out = t->Position();
        break;
    case kLocalPosition:
        *out = t->LocalPosition();
        break;
    case kLocalScale:
        *out = t->LocalScale();
        break;
    case kLossyScale:
        *out = t->LossyScale();
        break;
    case kEuler:
        *out = t->EulerAngles();
        break;
    }
}
void Transform_Set(int id, int which, Vector3* value) {
    auto* t = Find<Transform>(id);
    if (!t)
        return;
    switch (which) {
    case kPosition:
        t->SetPosition(*value);
        break;
    case kLocalPosition:
        t->SetLocalPosition(*value);
        break;
    case kLocalScale:
        t->SetLocalScale(*value);
        break;
    case kEuler:
        // Euler angles are set through SetRotation, the setter Transform_SetRotation uses when
        // local is false, and not through SetLocalRotation.
        t->SetRotation(Quaternion::Euler(*value));
        break;
    // kLossyScale lands here and is ignored, as are unknown numbers: Transform_Get can read that
    // scale, but it cannot be set.
    default:
        break;
    }
}
void Transform_GetRotation(int id, MonoBoolean local, Quaternion* out) {
    // A missing transform gives the identity and not zeros, because an all-zero quaternion is not
    // a rotation.
    auto* t = Find<Transform>(id);
    *out = t ? (local ? t->LocalRotation() : t->Rotation()) : Quaternion::Identity();
}
void Transform_SetRotation(int id, MonoBoolean local, Quaternion* value) {
    if (auto* t = Find<Transform>(id))
        local ? t->SetLocalRotation(*value) : t->SetRotation(*value);
}
int Transform_GetParent(int id) {
    auto* t = Find<Transform>(id);
    return t && t->Parent() ? t->Parent()->GetInstanceID() : 0;
}
void Transform_SetParent(int id, int parent, MonoBoolean keepWorld) {
    GuardVoid("Transform.SetParent", [&] {
        if (auto* t = Find<Transform>(id))
            t->SetParent(Find<Transform>(parent), keepWorld != 0);
    });
}
int Transform_ChildCount(int id) {
    auto* t = Find<Transform>(id);
    return t ? t->ChildCount() : 0;
}
int Transform_GetChild(int id, int index) {
    auto* t = Find<Transform>(id);
    // The range is checked here, so GetChild only sees valid indices: with 3 children, 0 to 2
    // pass, while -1 and 3 give 0.
    if (!t || index < 0 || index >= t->ChildCount())
        return 0;
    return t->GetChild(index)->GetInstanceID();
}
int Transform_Find(int id, MonoString* path) {
    auto* t = Find<Transform>(id);
    Transform* found = t ? t->Find(ToUtf8(path)) : nullptr;
    return found ? found->GetInstanceID() : 0;
}

// ---- Kestrel.Log / Time
void Log_Write(int level, MonoString* text) {
    const std::string s = ToUtf8(text);
    // Level 2 is an error and 1 a warning; any other number is written as info.
    if (level == 2)
        Log::Error(s);
    else if (level == 1)
        Log::Warning(s);
    else
        Log::Info(s);
}
float Time_DeltaTime() {
    // The time calls give 0 while there is no current engine.
    return Engine::Current() ? Engine::Current()->DeltaTime() : 0.0f;
}
double Time_Time() {
    return Engine::Current() ? Engine::Current()->GameTime() : 0.0;
}
int Time_FrameCount() {
    return Engine::Current() ? static_cast<int>(Engine::Current()->FrameCount()) : 0;
}

// Kestrel.Collider2D / BoxCollider2D --------------------------------------------------

MonoBoolean Collider_GetTrigger(int id) {
    auto* c = Find<Collider2D>(id);
    return c && c->IsTrigger();
}
void Collider_SetTrigger(int id, MonoBoolean value) {
    if (auto* c = Find<Collider2D>(id))
        c->SetTrigger(value != 0);
}
// which: 0 offset, 1 size.
void Box_Get(int id, int which, Vector2* out) {
    auto* box = Find<BoxCollider2D>(id);
    *out = !box ? Vector2{} : which == 0 ? box->Offset() : box->Size();
}
void Box_Set(int id, int which, const Vector2* value) {
    auto* box = Find<BoxCollider2D>(id);
    if (!box)
        return;
    // Any number other than 0 means size, here and in Box_Get; unlike Transform_Set, no value is
    // ignored.
    if (which == 0)
        box->SetOffset(*value);
    else
        box->SetSize(*value);
}

} // namespace

// The hooks live in a function-local static, built on first use, so they can be installed from any
// initialisation code regardless of order. The reference is mutable, and all callers share the one
// instance.
EngineHooks& Hooks() {
    static EngineHooks hooks;
    return hooks;
}

MonoObject* WrapCollision(const Collision2D& contact) {
    Domain* d = Runtime::CurrentDomain();
    if (!d)
        return nullptr;
    Method create = d->FindStatic("Kestrel.Collision2D", "Create", 3);
    // All three parameters are objects, so the wrappers go in as they are, without taking an
    // address. Their order has to match the parameters of the managed Create.
    void* args[] = {Wrap(contact.gameObject), Wrap(contact.collider), Wrap(contact.otherCollider)};
    return create.InvokeRaw(nullptr, args, nullptr, "Kestrel.Collision2D.Create");
}

// Each key must match the managed class and method name exactly. The keys carry no parameter list,
// so a change to a function's parameters above needs the same change in the managed declaration.
void RegisterEngineBindings() {
    RegisterInternalCalls({
        {"Kestrel.Object::Internal_Wrap", &Object_Wrap},
        {"Kestrel.Object::Internal_GetName", &Object_GetName},
        {"Kestrel.Object::Internal_SetName", &Object_SetName},
        {"Kestrel.Object::Internal_IsAlive", &Object_IsAlive},
        {"Kestrel.Object::Internal_Destroy", &Object_Destroy},
        {"Kestrel.Object::Internal_DestroyImmediate", &Object_DestroyImmediate},
        {"Kestrel.GameObject::Internal_Create", &GameObject_Create},
        {"Kestrel.GameObject::Internal_GetTransform", &GameObject_GetTransform},
        {"Kestrel.GameObject::Internal_GetActive", &GameObject_GetActive},
        {"Kestrel.GameObject::Internal_SetActive", &GameObject_SetActive},
        {"Kestrel.GameObject::Internal_GetTag", &GameObject_GetTag},
        {"Kestrel.GameObject::Internal_SetTag", &GameObject_SetTag},
        {"Kestrel.GameObject::Internal_GetLayer", &GameObject_GetLayer},
        {"Kestrel.GameObject::Internal_SetLayer", &GameObject_SetLayer},
        {"Kestrel.GameObject::Internal_Find", &GameObject_Find},
        {"Kestrel.GameObject::Internal_AddComponent", &GameObject_AddComponent},
        {"Kestrel.GameObject::Internal_GetComponent", &GameObject_GetComponent},
        {"Kestrel.Component::Internal_GetGameObject", &Component_GetGameObject},
        {"Kestrel.Behaviour::Internal_GetEnabled", &Behaviour_GetEnabled},
        {"Kestrel.Behaviour::Internal_SetEnabled", &Behaviour_SetEnabled},
        {"Kestrel.Behaviour::Internal_StartTask", &Behaviour_StartTask},
        {"Kestrel.Behaviour::Internal_StopAllTasks", &Behaviour_StopAllTasks},
        {"Kestrel.Transform::Internal_Get", &Transform_Get},
        {"Kestrel.Transform::Internal_Set", &Transform_Set},
        {"Kestrel.Transform::Internal_GetRotation", &Transform_GetRotation},
        {"Kestrel.Transform::Internal_SetRotation", &Transform_SetRotation},
        {"Kestrel.Transform::Internal_GetParent", &Transform_GetParent},
        {"Kestrel.Transform::Internal_SetParent", &Transform_SetParent},
        {"Kestrel.Transform::Internal_ChildCount", &Transform_ChildCount},
        {"Kestrel.Transform::Internal_GetChild", &Transform_GetChild},
        {"Kestrel.Transform::Internal_Find", &Transform_Find},
        {"Kestrel.Collider2D::Internal_GetTrigger", &Collider_GetTrigger},
        {"Kestrel.Collider2D::Internal_SetTrigger", &Collider_SetTrigger},
        {"Kestrel.BoxCollider2D::Internal_GetBox", &Box_Get},
        {"Kestrel.BoxCollider2D::Internal_SetBox", &Box_Set},
        {"Kestrel.Log::Internal_Write", &Log_Write},
        {"Kestrel.Time::Internal_DeltaTime", &Time_DeltaTime},
        {"Kestrel.Time::Internal_Time", &Time_Time},
        {"Kestrel.Time::Internal_FrameCount", &Time_FrameCount},
    });
}

// Gives 0 for null, for an object that is not a Kestrel.Object and when there is no current
// domain, so callers can pass any managed object.
int InstanceIdOf(MonoObject* wrapper) {
    if (!wrapper)
        return 0;
    MonoClassField* field = IdField(wrapper);
    if (!field)
        return 0;
    int id = 0;
    // The runtime copies the raw field value into id, so the managed field has to stay a 32-bit
    // int.
    mono_field_get_value(wrapper, field, &id);
    return id;
}

Object* Unwrap(MonoObject* wrapper) {
    const int id = InstanceIdOf(wrapper);
    return id ? Object::FindByInstanceId(id) : nullptr;
}

// Picks the managed counterpart in steps: null stays null, a ManagedPeer answers with the instance
// it already has, and anything else goes to the managed Kestrel.Object.Wrap with its id, a kind
// number and, for components other than Transform, a type name.
MonoObject* Wrap(Object* object) {
    if (!object)
        return nullptr;
    // This must come before the component tests: a peer would otherwise be given a host wrapper in
    // place of its own managed instance.
    if (auto* peer = dynamic_cast<ManagedPeer*>(object))
        return peer->ManagedInstance();
    Domain* d = Runtime::CurrentDomain();
    if (!d)
        return nullptr;
    int kind = 3;
    MonoString* typeName = nullptr;
    // The order of the tests matters, from specific to general. Transform is tested before
    // Component, which would give it 3 or 4 plus a type name; as it is, a Transform gets kind 2
    // and a null name.
    if (dynamic_cast<GameObject*>(object)) {
        kind = 1;
    } else if (dynamic_cast<Transform*>(object)) {
        kind = 2;
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        kind = dynamic_cast<Behaviour*>(component) ? 4 : 3;
        // The host API class of the same name, when there is one (Camera, UIEventListener).
        typeName = d->NewString(SimpleName(DemangledName(typeid(*component))));
    } else {
        kind = 6; // an asset
    }
    Method wrap = d->FindStatic("Kestrel.Object", "Wrap", 3);
    int id = object->GetInstanceID();
    // Value parameters go in by address and the string as the object itself, as InvokeRaw expects.
    // That is why id is copied to a local: it needs an address that stays valid through the call.
    void* args[] = {&id, &kind, typeName};
    return wrap.InvokeRaw(nullptr, args, nullptr, "Kestrel.Object.Wrap");
}

// For a managed instance that already exists: hands it and the native id to the managed
// Kestrel.Object.Link. Unlike Wrap it gives nothing back, and without a current domain or an
// instance it does nothing.
void Link(MonoObject* instance, int instanceId) {
    Domain* d = Runtime::CurrentDomain();
    if (!d || !instance)
        return;
    Method link = d->FindStatic("Kestrel.Object", "Link", 2);
    void* args[] = {instance, &instanceId};
    link.InvokeRaw(nullptr, args, nullptr, "Kestrel.Object.Link");
}

int AddHostComponent(GameObject* go, MonoReflectionType* type, MonoObject** result) {
    const std::string name = SimpleClassName(type);
    // A game object already has its transform, so adding one returns the existing one and creates
    // nothing.
    if (name == "Transform") {
        *result = Wrap(go->transform());
        return ComponentOk;
    }
    std::unique_ptr<Component> component = ComponentRegistry::Create(name);
    // The registry has no component for this name. The result stays as RunComponentHandler cleared
    // it.
    if (!component)
        return ComponentCannotAdd;
    *result = Wrap(go->AddComponent(std::move(component)));
    return ComponentOk;
}

// Finds the first live component, in the game object's order, that fits the requested type.
// Finding none is not an error: the code is still ComponentOk and the result is left alone, so the
// caller must have set it to null beforehand.
int GetHostComponent(GameObject* go, MonoReflectionType* type, MonoObject** result) {
    const std::string name = SimpleClassName(type);
    MonoClass* wanted = ClassOf(type);
    Domain* d = Runtime::CurrentDomain();
    // A host API base class (Collider2D, UITweener) finds the components whose own host
    // API class derives from it.
    auto derives = [&](const std::string& componentName) {
        if (!d || componentName.empty())
            return false;
        // If Collider2D is wanted and the component is named BoxCollider2D, this looks up
        // Kestrel.BoxCollider2D and checks whether it derives from the wanted class. The second
        // namespace is tried only when the first has no such class.
        MonoClass* own = d->FindClass("Kestrel." + componentName);
        if (!own)
            own = d->FindClass("CoolFramework." + componentName);
        return own && IsSubclassOf(own, wanted);
    };
    for (const auto& c : go->Components()) {
        // A component that is no longer alive can still be in the list and must not be handed out.
        if (!c->IsAlive())
            continue;
        const std::string componentName = ComponentRegistry::NameOf(*c);
        // "Component" takes any live component. "Behaviour" takes native behaviours but not
        // managed peers, and is kept away from the derives check so that the managed class
        // hierarchy does not widen it. Other types match by equal name first, then through
        // derives, which costs class lookups and so comes last.
        const bool match = name == "Component" ||
                           (name == "Transform" && dynamic_cast<Transform*>(c.get())) ||
                           (name == "Behaviour" && dynamic_cast<Behaviour*>(c.get()) &&
                            !dynamic_cast<ManagedPeer*>(c.get())) ||
                           componentName == name || (name != "Behaviour" && derives(componentName));
        if (match) {
            *result = Wrap(c.get());
            return ComponentOk;
        }
    }
    return ComponentOk;
}

} // namespace engine::mono
