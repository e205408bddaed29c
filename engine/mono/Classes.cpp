/*
 * Wraps Mono's class metadata calls so that null objects, types and classes give null, false or an
 * empty result. The overloads for objects and System.Type values lead to a MonoClass, which the
 * other queries take.
 */
#include "engine/mono/Classes.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

namespace engine::mono {
namespace {

// TypeAttributes bits (the runtime's public headers do not name them).
constexpr uint32_t kInterface = 0x20;
// C# static classes are marked abstract too, so IsInstantiable also rejects them.
constexpr uint32_t kAbstract = 0x80;

} // namespace

MonoClass* ClassOf(MonoObject* object) {
    return object ? mono_object_get_class(object) : nullptr;
}

MonoClass* ClassOf(MonoReflectionType* type) {
    return type ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
}

MonoClass* ParentOf(MonoClass* klass) {
    return klass ? mono_class_get_parent(klass) : nullptr;
}

std::vector<MonoClass*> InterfacesOf(MonoClass* klass) {
    std::vector<MonoClass*> out;
    // Mono keeps its position in iter, which must start as null. A null klass ends the loop before
    // the first call.
    void* iter = nullptr;
    while (MonoClass* i = klass ? mono_class_get_interfaces(klass, &iter) : nullptr)
        out.push_back(i);
    return out;
}

bool IsSubclassOf(MonoClass* klass, MonoClass* base) {
    // The final false leaves interfaces out of the test.
    return klass && base && mono_class_is_subclass_of(klass, base, false);
}

bool IsInstanceOf(MonoObject* object, MonoClass* klass) {
    return object && klass && mono_object_isinst(object, klass);
}

bool IsDelegateClass(MonoClass* klass) {
    return klass && mono_class_is_delegate(klass);
}

bool IsInstantiable(MonoClass* klass) {
    if (!klass || mono_class_is_valuetype(klass))
        return false;
    return !(mono_class_get_flags(klass) & (kInterface | kAbstract));
}

MonoClass* CorlibClass(std::string_view ns, std::string_view name) {
    const std::string n(ns), c(name);
    return mono_class_from_name(mono_get_corlib(), n.c_str(), c.c_str());
}

std::string ClassFullName(MonoClass* klass) {
    if (!klass)
        return {};
    std::string ns = mono_class_get_namespace(klass);
    std::string name = mono_class_get_name(klass);
    // Metadata gives a nested class no namespace of its own, so the recursion takes it from the
    // outermost class: Inner in Ns.Outer gives "Ns.Outer/Inner".
    if (MonoClass* outer = mono_class_get_nesting_type(klass))
        return ClassFullName(outer) + "/" + name;
    return ns.empty() ? name : ns + "." + name;
}

std::string ClassName(MonoObject* object) {
    return ClassFullName(ClassOf(object));
}

} // namespace engine::mono
