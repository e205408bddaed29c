/*
 * Drives a managed async state machine from the host: both public methods go through Call, which
 * invokes the object's implementation of the interface method and reports whether it ran without
 * throwing.
 */
#include "hotfix/AsyncStateMachineAdaptor.h"

#include "engine/mono/Classes.h"
#include "engine/mono/Methods.h"

using engine::mono::ManagedObject;

AsyncStateMachineAdaptor::AsyncStateMachineAdaptor(ManagedObject* stateMachine, engine::mono::Domain& domain)
    : m_instance(stateMachine, domain.State()) {}

bool AsyncStateMachineAdaptor::Call(const char* interfaceMethod, int paramCount, void** args) {
    // A handle that yields no object also gives false, with nothing invoked.
    ManagedObject* target = m_instance.Get();
    if (!target)
        return false;
    // Resolved on the first call that has a target, then shared by all adaptors.
    static engine::mono::ManagedClass* iface =
        engine::mono::CorlibClass("System.Runtime.CompilerServices", "IAsyncStateMachine");
    engine::mono::ManagedMethod* method =
        engine::mono::FindImplementation(target, iface, interfaceMethod, paramCount);
    bool failed = false;
    engine::mono::Method(method, m_instance.State()).InvokeRaw(target, args, &failed);
    return !failed;
}

bool AsyncStateMachineAdaptor::MoveNext() {
    return Call("MoveNext", 0, nullptr);
}

bool AsyncStateMachineAdaptor::SetStateMachine(ManagedObject* stateMachine) {
    void* args[] = {stateMachine};
    return Call("SetStateMachine", 1, args);
}
