#include "hotfix/ComponentRedirections.h"

#include "engine/core/GameObject.h"
#include "engine/mono/Classes.h"
#include "engine/mono/Domain.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Methods.h"
#include "engine/mono/Runtime.h"
#include "hotfix/BehaviourAdaptor.h"

#include <string>

using namespace engine::mono;

namespace ComponentRedirections {
namespace {

// Generic methods of the class named `name` with exactly one type argument.
int CountGenericOverloads(engine::mono::Domain& domain, const char* name) {
    int count = 0;
    for (ManagedMethod* m : MethodsOf(domain.FindClass("Kestrel.GameObject"))) {
        if (MethodName(m) != name)
            continue;
        const std::string text = MethodFullName(m);
        const auto open = text.find('<'), close = text.find('>');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        if (text.substr(open, close - open).find(',') == std::string::npos)
            ++count;
    }
    return count;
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

int AddComponentHandler(engine::GameObject* go, ManagedType* type, ManagedObject** result) {
    Domain* domain = Runtime::CurrentDomain();
    ManagedClass* klass = ClassOf(type);
    if (!domain || !domain->IsHotFixClass(klass))
        return AddHostComponent(go, type, result);
    // Any hot-fix class that can have instances lives on the object this way, behaviour
    // or not; an interface or abstract class cannot.
    if (!IsInstantiable(klass))
        return ComponentCannotAdd;
    // Made without its constructor: fields start at their defaults.
    ManagedObject* instance = domain->NewObject(klass);
    auto* adaptor = go->AddComponent<BehaviourAdaptor>();
    adaptor->SetInstance(instance, domain);
    // An engine-object class reaches its component through its instance id.
    if (IsSubclassOf(klass, domain->HostObjectClass()))
        Link(instance, adaptor->GetInstanceID());
    adaptor->ReplayWakeAndEnable();
    *result = instance;
    return ComponentOk;
}

int GetComponentHandler(engine::GameObject* go, ManagedType* type, ManagedObject** result) {
    Domain* domain = Runtime::CurrentDomain();
    ManagedClass* klass = ClassOf(type);
    if (!domain || !domain->IsHotFixClass(klass))
        return GetHostComponent(go, type, result);
    for (BehaviourAdaptor* adaptor : go->GetComponents<BehaviourAdaptor>()) {
        ManagedObject* instance = adaptor->instance.Get();
        if (IsInstanceOf(instance, klass)) {
            *result = instance;
            return ComponentOk;
        }
    }
    *result = nullptr;
    return ComponentOk;
}

} // namespace ComponentRedirections
