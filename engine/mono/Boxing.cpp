/*
 * Reads value-type data out of managed objects, for Unbox and FieldValue to copy.
 */
#include "engine/mono/Boxing.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

namespace engine::mono {

const void* UnboxedData(MonoObject* boxed) {
    return mono_object_unbox(boxed);
}

bool ReadField(MonoObject* object, std::string_view name, void* out) {
    // A string_view need not end in a null character, which Mono's lookup needs.
    const std::string field(name);
    MonoClassField* f = mono_class_get_field_from_name(mono_object_get_class(object), field.c_str());
    if (!f)
        return false;
    mono_field_get_value(object, f, out);
    return true;
}

} // namespace engine::mono
