// Method lookups from host code: by class, name and parameter count; the override an
// object runs for a virtual or interface method; property getters; a delegate's Invoke;
// and method names and signatures as the runtime spells them. Call what they find
// through engine::mono::Method (Domain.h), which catches managed exceptions.
//
//   auto* iface = engine::mono::CorlibClass("System.Collections", "IEnumerator");
//   auto* moveNext = engine::mono::FindImplementation(enumerator, iface, "MoveNext", 0);
//   engine::mono::Method(moveNext, domain.State()).InvokeRaw(enumerator, nullptr);
#pragma once

#include "engine/mono/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::mono {

// The method klass itself declares (bases are not searched) with this name and
// parameter count; nullptr when missing.
MonoMethod* FindMethod(MonoClass* klass, std::string_view name, int paramCount);
// What object's class runs for declared (a virtual or interface method); nullptr for
// a null object or method.
MonoMethod* VirtualMethod(MonoObject* object, MonoMethod* declared);
// Object's implementation of the interface method iface.name with paramCount
// parameters; nullptr when missing.
MonoMethod* FindImplementation(MonoObject* object, MonoClass* iface, std::string_view name, int paramCount);
// The getter of the property name, declared by klass or by its nearest base that has
// the property; nullptr when none has it or it has no getter.
MonoMethod* FindPropertyGetter(MonoClass* klass, std::string_view name);
// Invoke of a delegate class; nullptr for another class.
MonoMethod* DelegateInvokeMethod(MonoClass* delegateClass);
// The methods klass itself declares, in declaration order.
std::vector<MonoMethod*> MethodsOf(MonoClass* klass);
bool IsStaticMethod(MonoMethod* method);

std::string MethodName(MonoMethod* method);
// "Ns.Type:Name<T> (int,string)" as the runtime prints it.
std::string MethodFullName(MonoMethod* method);

// The types of a signature as the runtime names them ("System.Void", "System.Int32",
// "System.Collections.Generic.List<System.Object>").
struct SignatureTypes {
    std::string returnType;
    std::vector<std::string> parameters;
};
SignatureTypes DescribeSignature(MonoMethod* method);

} // namespace engine::mono
