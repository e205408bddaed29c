// The runtime's object types, opaque. engine/mono declares them under the runtime's own
// names; code outside engine/mono names them through the aliases below, so that it
// never spells the runtime's API, and passes them to the helpers of engine/mono
// (Strings.h, Arrays.h, Boxing.h, Classes.h, Methods.h, Domain.h). Internal calls take
// and return them:
//
//   using engine::mono::ManagedObject;
//   using engine::mono::ManagedString;
//   ManagedString* Label_GetText(int id);                        // an internal call
//   ManagedObject* text = engine::mono::AsObject(engine::mono::NewString("ok"));
#pragma once

#include <cstdint>

typedef struct _MonoObject MonoObject;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoReflectionType MonoReflectionType;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoDomain MonoDomain;
typedef struct _MonoImage MonoImage;
typedef struct _MonoAssembly MonoAssembly;
// A managed bool as internal calls take and return it: one byte, 0 or 1.
typedef uint8_t MonoBoolean;

namespace engine::mono {

using ManagedObject = MonoObject;
using ManagedString = MonoString; // System.String
using ManagedArray = MonoArray;   // a one-dimensional array
using ManagedClass = MonoClass;
using ManagedMethod = MonoMethod;
using ManagedType = MonoReflectionType; // a System.Type object
using ManagedBool = MonoBoolean;

// Strings and arrays are objects; these say so without a cast at the call site.
inline MonoObject* AsObject(MonoString* s) {
    return reinterpret_cast<MonoObject*>(s);
}
inline MonoObject* AsObject(MonoArray* a) {
    return reinterpret_cast<MonoObject*>(a);
}

} // namespace engine::mono
