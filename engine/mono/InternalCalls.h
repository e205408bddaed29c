// Binding native functions to the `extern` methods of managed code (internal calls).
// Each binding file lists its calls once, by the managed method's full name:
//
//   void RegisterNetBindings() {
//       engine::mono::RegisterInternalCalls({
//           {"Kestrel.WebRequest::Internal_Create", &Request_Create},
//           {"Kestrel.WebRequest::Internal_Send", &Request_Send},
//       });
//   }
//
// A name bound before is left as it is, so a register function may run any number of
// times. Register before the managed method first runs (before or after the runtime
// starts).
#pragma once

#include <initializer_list>

namespace engine::mono {

struct InternalCall {
    template <class R, class... A>
    InternalCall(const char* name, R (*function)(A...))
        : name(name), function(reinterpret_cast<const void*>(function)) {}

    const char* name; // "Namespace.Type::Method"; a type without namespace: "Type::Method"
    const void* function;
};

void RegisterInternalCalls(std::initializer_list<InternalCall> calls);

} // namespace engine::mono
