/*
 * Hands each internal call to the runtime at most once per process: the static set remembers bound
 * names, so the first function given for a name wins.
 */
#include "engine/mono/InternalCalls.h"

#include "engine/mono/Runtime.h"

#include <string>
#include <unordered_set>

namespace engine::mono {

void RegisterInternalCalls(std::initializer_list<InternalCall> calls) {
    static std::unordered_set<std::string> bound;
    for (const InternalCall& call : calls)
        if (bound.insert(call.name).second)
            Runtime::AddInternalCall(call.name, call.function);
}

} // namespace engine::mono
