// Managed strings from host code: reading one as UTF-8 and making one from UTF-8.
// New strings belong to a domain; without one they go to the calling thread's current
// domain, which is the one an internal call runs in.
//
//   std::string name = engine::mono::ToUtf8(managedName);
//   return engine::mono::NewString(label->Text());        // from an internal call
#pragma once

#include "engine/mono/Types.h"

#include <string>
#include <string_view>

namespace engine::mono {

// "" for null.
std::string ToUtf8(MonoString* s);
// The object must be a System.String (or null).
std::string ToUtf8(MonoObject* s);

// domain nullptr: the calling thread's current domain.
MonoString* NewString(std::string_view utf8, MonoDomain* domain = nullptr);

} // namespace engine::mono
