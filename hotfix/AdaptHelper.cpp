/*
 * Finds methods on hot-fix types by walking up the base classes and stopping at the first host
 * class. GetMethod adds a cache in the caller's AdaptMethod and turns a miss into an exception
 * that names the host base.
 */
#include "hotfix/AdaptHelper.h"

#include "engine/mono/Classes.h"
#include "engine/mono/Domain.h"
#include "engine/mono/Methods.h"
#include "engine/mono/Runtime.h"

#include <fmt/format.h>

using engine::mono::ManagedClass;
using engine::mono::ManagedMethod;

namespace {

// Without a current domain no class counts as hot-fix, so FindMethod then finds nothing.
bool IsHotFix(ManagedClass* k) {
    engine::mono::Domain* d = engine::mono::Runtime::CurrentDomain();
    return d && d->IsHotFixClass(k);
}

} // namespace

ManagedMethod* AdaptHelper::FindMethod(ManagedClass* type, const std::string& name, int paramCount) {
    for (ManagedClass* k = type; k && IsHotFix(k); k = engine::mono::ParentOf(k))
        if (ManagedMethod* m = engine::mono::FindMethod(k, name, paramCount))
            return m;
    return nullptr;
}

std::string AdaptHelper::HostBaseName(ManagedClass* type) {
    for (ManagedClass* k = engine::mono::ParentOf(type); k; k = engine::mono::ParentOf(k)) {
        if (IsHotFix(k))
            continue;
        const std::string full = engine::mono::ClassFullName(k);
        if (full != "System.Object")
            return full;
        break;
    }
    // Reached when no host base but System.Object exists; the type's own interfaces are tried
    // before those of its bases.
    for (ManagedClass* k = type; k; k = engine::mono::ParentOf(k))
        for (ManagedClass* i : engine::mono::InterfacesOf(k))
            if (!IsHotFix(i))
                return engine::mono::ClassFullName(i);
    return "";
}

ManagedMethod* AdaptHelper::GetMethod(ManagedClass* type, AdaptMethod& m) {
    // A filled entry is returned without looking at type. A miss stores nullptr, so the next call
    // searches again.
    if (m.Method)
        return m.Method;
    m.Method = FindMethod(type, m.Name, m.ParamCount);
    if (m.Method)
        return m.Method;
    throw std::runtime_error(fmt::format("can't find the method: {0}.{1}:{2}, paramCount={3}",
                                         engine::mono::ClassFullName(type), m.Name, HostBaseName(type),
                                         m.ParamCount));
}
