/*
 * Connects a scene component to an instance of a hot-fix class. Awake finds the current domain and
 * lets Bind resolve the class, cache its methods, construct the instance and call its Awake; the
 * later engine callbacks go through Call with a cached method. A failed binding leaves the methods
 * null, which turns those callbacks into no-ops.
 */
#include "hotfix/HotFixBehaviourAdapter.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/Log.h"
#include "engine/mono/Classes.h"
#include "engine/mono/Methods.h"
#include "engine/mono/Runtime.h"
#include "hotfix/AdaptHelper.h"

namespace DefaultNamespace {

void HotFixBehaviourAdapter::Bind(engine::mono::Domain& domain) {
    engine::mono::ManagedClass* klass = domain.FindClass(bindClass);
    // A class that exists but does not come from the hot-fix assembly counts as not loaded.
    if (!klass || !domain.IsHotFixClass(klass))
        throw KeyNotFoundError(fmt::format(
            "The given key was not present in the dictionary: hot-fix type {} is not loaded", bindClass));
    _classType = klass;
    const bool instantiable = engine::mono::IsInstantiable(klass);
    engine::mono::ManagedMethod* awake = AdaptHelper::FindMethod(klass, "Awake", 0);
    _updateMethod = AdaptHelper::FindMethod(klass, "Update", 0);
    _startMethod = AdaptHelper::FindMethod(klass, "Start", 0);
    _onDestroyMethod = AdaptHelper::FindMethod(klass, "OnDestroy", 0);
    // A class that cannot be instantiated is not an error: _instance stays empty and Call returns
    // without invoking anything.
    if (!instantiable)
        return;
    engine::mono::ManagedObject* instance = domain.NewObject(klass);
    // The handle is taken before the constructor runs, so the collector cannot reclaim the new
    // object meanwhile.
    _instance = engine::mono::GcHandle(instance, domain.State());
    engine::mono::ManagedMethod* ctor = engine::mono::FindMethod(klass, ".ctor", 0);
    bool failed = false;
    // Without a parameterless constructor this step is skipped and Awake is still called. A
    // constructor that throws suppresses Awake.
    if (ctor)
        engine::mono::Method(ctor, domain.State())
            .InvokeRaw(instance, nullptr, &failed, bindClass + "..ctor");
    if (!failed)
        Call(awake);
}

void HotFixBehaviourAdapter::Awake() {
    engine::mono::Domain* domain = engine::mono::Runtime::CurrentDomain();
    try {
        if (!domain)
            throw KeyNotFoundError(fmt::format(
                "The given key was not present in the dictionary: no hot-fix domain for {}", bindClass));
        Bind(*domain);
    } catch (const KeyNotFoundError& e) {
        // The component then calls nothing.
        _classType = nullptr;
        _updateMethod = _startMethod = _onDestroyMethod = nullptr;
        engine::Log::Error(fmt::format("HotFixBehaviourAdapter on {}: {}", Name(), e.what()));
    }
}

void HotFixBehaviourAdapter::Call(engine::mono::ManagedMethod* method) {
    engine::mono::ManagedObject* target = _instance.Get();
    // Both nulls are ordinary: the class may not declare the method, or there is no instance.
    if (!method || !target)
        return;
    engine::mono::Method(method, _instance.State()).InvokeRaw(target, nullptr);
}

void HotFixBehaviourAdapter::Start() {
    Call(_startMethod);
}
void HotFixBehaviourAdapter::Update() {
    Call(_updateMethod);
}
void HotFixBehaviourAdapter::OnDestroy() {
    Call(_onDestroyMethod);
}

void HotFixBehaviourAdapter::Fields(engine::FieldArchive& archive) {
    Behaviour::Fields(archive);
    // The class name is all this component adds to the scene data; class, methods and instance are
    // found again by Bind.
    archive.Field("bindClass", bindClass);
}

void RegisterHotFixBehaviourAdapter() {
    engine::ComponentRegistry::Register<HotFixBehaviourAdapter>("HotFixBehaviourAdapter");
}

} // namespace DefaultNamespace
