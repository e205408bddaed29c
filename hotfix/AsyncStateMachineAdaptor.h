// AsyncStateMachineAdaptor: host-side driver of a hot-fix async method's state machine
// (System.Runtime.CompilerServices.IAsyncStateMachine): MoveNext advances it and
// SetStateMachine hands it its boxed self, both forwarded to the hot-fix members.
#pragma once

#include "engine/mono/Domain.h"
#include "hotfix/AdaptHelper.h"

class AsyncStateMachineAdaptor {
public:
    AsyncStateMachineAdaptor(engine::mono::ManagedObject* stateMachine, engine::mono::Domain& domain);
    // False when the state machine threw (the exception is logged).
    bool MoveNext();
    bool SetStateMachine(engine::mono::ManagedObject* stateMachine);

private:
    bool Call(const char* interfaceMethod, int paramCount, void** args);
    engine::mono::GcHandle m_instance;
};
