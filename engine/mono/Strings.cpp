/*
 * Copies text between managed strings and UTF-8 std::strings; the runtime's temporary buffer is
 * freed before returning.
 */
#include "engine/mono/Strings.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace engine::mono {

std::string ToUtf8(MonoString* s) {
    if (!s)
        return {};
    char* raw = mono_string_to_utf8(s);
    std::string out = raw ? raw : "";
    mono_free(raw);
    return out;
}

std::string ToUtf8(MonoObject* s) {
    return ToUtf8(reinterpret_cast<MonoString*>(s));
}

MonoString* NewString(std::string_view utf8, MonoDomain* domain) {
    // The length is passed explicitly, so the view need not end in a NUL.
    return mono_string_new_len(domain ? domain : mono_domain_get(), utf8.data(),
                               static_cast<unsigned>(utf8.size()));
}

} // namespace engine::mono
