#include "hotfix/ComponentRedirections.h"

#include "engine/core/GameObject.h"
#include "engine/mono/Domain.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Runtime.h"
#include "hotfix/BehaviourAdaptor.h"

#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <string>

namespace ComponentRedirections {
namespace {

MonoClass* ClassOf(MonoReflectionType* type) {
    return mono_class_from_mono_type(mono_reflection_type_get_type(type));
}

// Generic methods of the class named `name` with exactly one type argument.
int CountGenericOverloads(engine::mono::Domain& domain, const char* name) {
    MonoClass* go = domain.FindClass("Kestrel.GameObject");
    if (!go)
        return 0;
    int count = 0;
    void* iter = nullptr;
    while (MonoMethod* m = mono_class_get_methods(go, &iter)) {
        if (std::string_view(mono_method_get_name(m)) != name)
            continue;
        char* full = mono_method_full_name(m, true);
        const std::string text = full ? full : "";
        mono_free(full);
        const auto open = text.find('<'), close = text.find('>');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        if (text.substr(open, close - open).find(',') == std::string::npos)
            ++count;
    }
    return count;
}

bool IsBehaviourClass(MonoClass* klass, engine::mono::Domain& domain) {
    MonoClass* behaviour = domain.FindClass("Kestrel.Behaviour");
    return behaviour && mono_class_is_subclass_of(klass, behaviour, false);
}

} // namespace

int SetupAddComponentRedirection(engine::mono::Domain& domain) {
    const int n = CountGenericOverloads(domain, "AddComponent");
    if (n > 0)
        engine::mono::Hooks().addComponent = AddComponentHandler;
    return n;
}

int SetupGetComponentRedirection(engine::mono::Domain& domain) {
    const int n = CountGenericOverloads(domain, "GetComponent");
    if (n > 0)
        engine::mono::Hooks().getComponent = GetComponentHandler;
    return n;
}

int AddComponentHandler(engine::GameObject* go, MonoReflectionType* type, MonoObject** result) {
    using namespace engine::mono;
    Domain* domain = Runtime::CurrentDomain();
    MonoClass* klass = ClassOf(type);
    if (!domain || !domain->IsHotFixClass(klass))
        return AddHostComponent(go, type, result);
    if (!IsBehaviourClass(klass, *domain))
        return ComponentNotAComponentType;
    // Made without its constructor: fields start at their defaults.
    MonoObject* instance = mono_object_new(domain->Raw(), klass);
    auto* adaptor = go->AddComponent<BehaviourAdaptor>();
    adaptor->SetInstance(instance, domain);
    Link(instance, adaptor->GetInstanceID());
    adaptor->ReplayWakeAndEnable();
    *result = instance;
    return ComponentOk;
}

int GetComponentHandler(engine::GameObject* go, MonoReflectionType* type, MonoObject** result) {
    using namespace engine::mono;
    Domain* domain = Runtime::CurrentDomain();
    MonoClass* klass = ClassOf(type);
    if (!domain || !domain->IsHotFixClass(klass))
        return GetHostComponent(go, type, result);
    for (BehaviourAdaptor* adaptor : go->GetComponents<BehaviourAdaptor>()) {
        MonoObject* instance = adaptor->instance.Get();
        if (instance && mono_object_isinst(instance, klass)) {
            *result = instance;
            return ComponentOk;
        }
    }
    *result = nullptr;
    return ComponentOk;
}

} // namespace ComponentRedirections
