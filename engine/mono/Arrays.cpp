/*
 * Builds managed arrays from host spans and reads them back with checked indexes. Number arrays
 * are copied in one block, while string arrays are filled one reference at a time. Element types
 * are not checked, so the caller must pick the reader that fits the array.
 */
#include "engine/mono/Arrays.h"

#include "engine/mono/Strings.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>

namespace engine::mono {
namespace {

MonoDomain* Or(MonoDomain* domain) {
    return domain ? domain : mono_domain_get();
}

bool InRange(MonoArray* array, size_t index) {
    return array && index < mono_array_length(array);
}

} // namespace

MonoArray* NewInt32Array(std::span<const int32_t> values, MonoDomain* domain) {
    MonoArray* array = mono_array_new(Or(domain), mono_get_int32_class(), values.size());
    // An empty span may have a null data pointer, which memcpy must not be given even for 0 bytes.
    if (!values.empty())
        std::memcpy(mono_array_addr_with_size(array, sizeof(int32_t), 0), values.data(), values.size_bytes());
    return array;
}

MonoArray* NewByteArray(std::span<const uint8_t> bytes, MonoDomain* domain) {
    MonoArray* array = mono_array_new(Or(domain), mono_get_byte_class(), bytes.size());
    if (!bytes.empty())
        std::memcpy(mono_array_addr_with_size(array, 1, 0), bytes.data(), bytes.size());
    return array;
}

MonoArray* NewStringArray(std::span<const std::string> items, MonoDomain* domain) {
    MonoDomain* d = Or(domain);
    MonoArray* array = mono_array_new(d, mono_get_string_class(), items.size());
    // mono_array_setref goes through the collector's write barrier, which a plain store of a
    // reference would bypass. Array and strings are made in the same domain.
    for (size_t i = 0; i < items.size(); ++i)
        mono_array_setref(array, i, NewString(items[i], d));
    return array;
}

size_t ArrayLength(MonoArray* array) {
    return array ? mono_array_length(array) : 0;
}

int32_t Int32At(MonoArray* array, size_t index) {
    return InRange(array, index) ? mono_array_get(array, int32_t, index) : 0;
}

// The elements must be references; in an int[] the numbers would be taken for pointers.
MonoObject* ObjectAt(MonoArray* array, size_t index) {
    return InRange(array, index) ? mono_array_get(array, MonoObject*, index) : nullptr;
}

MonoString* StringAt(MonoArray* array, size_t index) {
    return reinterpret_cast<MonoString*>(ObjectAt(array, index));
}

// The argument must be null or a byte[], since the length in elements is used as the byte count.
Bytes ToBytes(MonoObject* byteArray) {
    auto* array = reinterpret_cast<MonoArray*>(byteArray);
    const size_t n = ArrayLength(array);
    Bytes out(n);
    if (n)
        std::memcpy(out.data(), mono_array_addr_with_size(array, 1, 0), n);
    return out;
}

} // namespace engine::mono
