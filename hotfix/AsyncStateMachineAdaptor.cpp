#include "hotfix/AsyncStateMachineAdaptor.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

AsyncStateMachineAdaptor::AsyncStateMachineAdaptor(MonoObject* stateMachine, engine::mono::Domain& domain)
    : m_instance(stateMachine, domain.State()) {}

bool AsyncStateMachineAdaptor::Call(const char* interfaceMethod, int paramCount, void** args) {
    MonoObject* target = m_instance.Get();
    if (!target)
        return false;
    static MonoClass* iface =
        mono_class_from_name(mono_get_corlib(), "System.Runtime.CompilerServices", "IAsyncStateMachine");
    MonoMethod* declared = mono_class_get_method_from_name(iface, interfaceMethod, paramCount);
    MonoMethod* method = mono_object_get_virtual_method(target, declared);
    bool failed = false;
    engine::mono::Method(method, m_instance.State()).InvokeRaw(target, args, &failed);
    return !failed;
}

bool AsyncStateMachineAdaptor::MoveNext() {
    return Call("MoveNext", 0, nullptr);
}

bool AsyncStateMachineAdaptor::SetStateMachine(MonoObject* stateMachine) {
    void* args[] = {stateMachine};
    return Call("SetStateMachine", 1, args);
}
