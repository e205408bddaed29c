// Class queries from host code: the class of an object or of a System.Type, bases and
// interfaces, subclass and instance tests, what kind of class it is, class library
// classes by name, and class names as host code prints them.
//
//   engine::mono::ManagedClass* k = engine::mono::ClassOf(instance);
//   for (engine::mono::ManagedClass* c = k; c; c = engine::mono::ParentOf(c)) ...
//   auto* stream = engine::mono::CorlibClass("System.IO", "MemoryStream");
#pragma once

#include "engine/mono/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::mono {

// nullptr for null.
MonoClass* ClassOf(MonoObject* object);
MonoClass* ClassOf(MonoReflectionType* type);
// The base class; nullptr for System.Object and interfaces.
MonoClass* ParentOf(MonoClass* klass);
// The interfaces klass itself declares (not those of its bases), in declaration order.
std::vector<MonoClass*> InterfacesOf(MonoClass* klass);
// True when klass is base or derives from it (interfaces do not count).
bool IsSubclassOf(MonoClass* klass, MonoClass* base);
bool IsInstanceOf(MonoObject* object, MonoClass* klass);
bool IsDelegateClass(MonoClass* klass);
// A reference type that can have instances: neither an interface, abstract, nor a value type.
bool IsInstantiable(MonoClass* klass);

// A class of the class library (mscorlib) by namespace and name; nullptr when missing.
MonoClass* CorlibClass(std::string_view ns, std::string_view name);

// "Ns.Type", "Ns.Outer/Inner" for a nested class, "" for null.
std::string ClassFullName(MonoClass* klass);
// Full name of the object's class ("" for null).
std::string ClassName(MonoObject* object);

} // namespace engine::mono
