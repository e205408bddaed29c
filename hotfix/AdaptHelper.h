// AdaptHelper: the cached method lookup the adaptors share. Each adaptor keeps one
// AdaptMethod per forwarded member; the first call resolves it on the hot-fix type.
//
//   static AdaptMethod mergeFrom{"MergeFrom", 1};
//   MonoMethod* m = AdaptHelper::GetMethod(klass, mergeFrom);   // throws when missing
#pragma once

#include <stdexcept>
#include <string>

typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;

namespace engine::mono {
class Domain;
}

struct AdaptMethod {
    std::string Name;
    int ParamCount = 0;
    MonoMethod* Method = nullptr;
};

class AdaptHelper {
public:
    // The method Name with ParamCount parameters on the hot-fix type or one of its
    // hot-fix bases, remembered in m. Throws std::runtime_error
    // "can't find the method: {type}.{name}:{host base}, paramCount={n}" when missing.
    static MonoMethod* GetMethod(MonoClass* type, AdaptMethod& m);

    // The same lookup without the failure: nullptr when missing.
    static MonoMethod* FindMethod(MonoClass* type, const std::string& name, int paramCount);
    // Full name of the type's first host base class (System.Object does not count), or
    // else of its first host interface, or else "".
    static std::string HostBaseName(MonoClass* type);
};
