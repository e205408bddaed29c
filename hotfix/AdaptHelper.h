// AdaptHelper: the cached method lookup the adaptors share. Each adaptor keeps one
// AdaptMethod per forwarded member; the first call resolves it on the hot-fix type.
//
//   static AdaptMethod mergeFrom{"MergeFrom", 1};
//   engine::mono::ManagedMethod* m = AdaptHelper::GetMethod(klass, mergeFrom);   // throws when missing
#pragma once

#include "engine/mono/Types.h"

#include <stdexcept>
#include <string>

struct AdaptMethod {
    std::string Name;
    int ParamCount = 0;
    engine::mono::ManagedMethod* Method = nullptr;
};

class AdaptHelper {
public:
    // The method Name with ParamCount parameters on the hot-fix type or one of its
    // hot-fix bases, remembered in m. Throws std::runtime_error
    // "can't find the method: {type}.{name}:{host base}, paramCount={n}" when missing.
    static engine::mono::ManagedMethod* GetMethod(engine::mono::ManagedClass* type, AdaptMethod& m);

    // The same lookup without the failure: nullptr when missing.
    static engine::mono::ManagedMethod* FindMethod(engine::mono::ManagedClass* type, const std::string& name,
                                                   int paramCount);
    // Full name of the type's first host base class (System.Object does not count), or
    // else of its first host interface, or else "".
    static std::string HostBaseName(engine::mono::ManagedClass* type);
};
