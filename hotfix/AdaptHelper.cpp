#include "hotfix/AdaptHelper.h"

#include "engine/mono/Domain.h"
#include "engine/mono/Runtime.h"

#include <fmt/format.h>
#include <mono/metadata/class.h>

namespace {

bool IsHotFix(MonoClass* k) {
    engine::mono::Domain* d = engine::mono::Runtime::CurrentDomain();
    return d && d->IsHotFixClass(k);
}

} // namespace

MonoMethod* AdaptHelper::FindMethod(MonoClass* type, const std::string& name, int paramCount) {
    for (MonoClass* k = type; k && IsHotFix(k); k = mono_class_get_parent(k))
        if (MonoMethod* m = mono_class_get_method_from_name(k, name.c_str(), paramCount))
            return m;
    return nullptr;
}

std::string AdaptHelper::HostBaseName(MonoClass* type) {
    for (MonoClass* k = mono_class_get_parent(type); k; k = mono_class_get_parent(k)) {
        if (IsHotFix(k))
            continue;
        const std::string full = engine::mono::ClassFullName(k);
        if (full != "System.Object")
            return full;
        break;
    }
    for (MonoClass* k = type; k; k = mono_class_get_parent(k)) {
        void* iter = nullptr;
        while (MonoClass* i = mono_class_get_interfaces(k, &iter))
            if (!IsHotFix(i))
                return engine::mono::ClassFullName(i);
    }
    return "";
}

MonoMethod* AdaptHelper::GetMethod(MonoClass* type, AdaptMethod& m) {
    if (m.Method)
        return m.Method;
    m.Method = FindMethod(type, m.Name, m.ParamCount);
    if (m.Method)
        return m.Method;
    throw std::runtime_error(fmt::format("can't find the method: {0}.{1}:{2}, paramCount={3}",
                                         engine::mono::ClassFullName(type), m.Name, HostBaseName(type),
                                         m.ParamCount));
}
