/*
 * Wraps the runtime's reflection functions in lookups that accept null and answer with nullptr,
 * false, an empty string or an empty list. An interface method is found in two steps: first its
 * declaration by name, then the override the object's class runs. Text the runtime allocates is
 * copied into a std::string and freed here.
 */
#include "engine/mono/Methods.h"

#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

namespace engine::mono {
namespace {

// MethodAttributes bit (the runtime's public headers do not name it).
constexpr uint32_t kStatic = 0x0010;

// Takes ownership of raw, a buffer the runtime allocated, so the caller must not use it
// afterwards. MethodName does not come through here because that name belongs to the runtime.
std::string TakeText(char* raw) {
    std::string text = raw ? raw : "";
    mono_free(raw);
    return text;
}

} // namespace

MonoMethod* FindMethod(MonoClass* klass, std::string_view name, int paramCount) {
    if (!klass)
        return nullptr;
    // A string_view need not end in a NUL, which the C API requires.
    const std::string n(name);
    return mono_class_get_method_from_name(klass, n.c_str(), paramCount);
}

MonoMethod* VirtualMethod(MonoObject* object, MonoMethod* declared) {
    return object && declared ? mono_object_get_virtual_method(object, declared) : nullptr;
}

MonoMethod* FindImplementation(MonoObject* object, MonoClass* iface, std::string_view name, int paramCount) {
    // A missing declaration arrives as nullptr, which VirtualMethod passes on.
    return VirtualMethod(object, FindMethod(iface, name, paramCount));
}

MonoMethod* FindPropertyGetter(MonoClass* klass, std::string_view name) {
    const std::string n(name);
    // The search ends at the first property found, even if it has no getter; a base's getter is
    // then not tried.
    for (MonoClass* k = klass; k; k = mono_class_get_parent(k))
        if (MonoProperty* property = mono_class_get_property_from_name(k, n.c_str()))
            return mono_property_get_get_method(property);
    return nullptr;
}

MonoMethod* DelegateInvokeMethod(MonoClass* delegateClass) {
    if (!delegateClass || !mono_class_is_delegate(delegateClass))
        return nullptr;
    return mono_get_delegate_invoke(delegateClass);
}

std::vector<MonoMethod*> MethodsOf(MonoClass* klass) {
    std::vector<MonoMethod*> out;
    // The runtime keeps its position in iter between calls, so it must start as null.
    void* iter = nullptr;
    while (MonoMethod* m = klass ? mono_class_get_methods(klass, &iter) : nullptr)
        out.push_back(m);
    return out;
}

bool IsStaticMethod(MonoMethod* method) {
    return method && (mono_method_get_flags(method, nullptr) & kStatic);
}

std::string MethodName(MonoMethod* method) {
    return method ? mono_method_get_name(method) : "";
}

std::string MethodFullName(MonoMethod* method) {
    return method ? TakeText(mono_method_full_name(method, true)) : "";
}

SignatureTypes DescribeSignature(MonoMethod* method) {
    SignatureTypes out;
    if (!method)
        return out;
    MonoMethodSignature* sig = mono_method_signature(method);
    out.returnType = TakeText(mono_type_get_name(mono_signature_get_return_type(sig)));
    void* iter = nullptr;
    while (MonoType* p = mono_signature_get_params(sig, &iter))
        out.parameters.push_back(TakeText(mono_type_get_name(p)));
    return out;
}

} // namespace engine::mono
