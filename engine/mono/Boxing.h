// Value types inside managed objects: unboxing results (a method returning int gives a
// boxed System.Int32) and reading an object's value-type field.
// T is the managed type's host twin: bool (System.Boolean), int32_t, int64_t, float,
// double, or a blittable struct such as Vector3.
//
//   int size = engine::mono::Unbox<int32_t>(method.InvokeRaw(target, nullptr));
//   float seconds = engine::mono::FieldValue<float>(waitForSeconds, "seconds");
#pragma once

#include "engine/mono/Types.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace engine::mono {

// Where a boxed object keeps its value.
const void* UnboxedData(MonoObject* boxed);
// Copies the named instance field (of the object's class or a base) into out, which
// must be as large as the field; false when there is no such field.
bool ReadField(MonoObject* object, std::string_view name, void* out);

template <class T> T Unbox(MonoObject* boxed, T fallback = T{}) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!boxed)
        return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return *static_cast<const uint8_t*>(UnboxedData(boxed)) != 0;
    } else {
        T value;
        std::memcpy(&value, UnboxedData(boxed), sizeof(T));
        return value;
    }
}

template <class T> T FieldValue(MonoObject* object, std::string_view name, T fallback = T{}) {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>,
                  "read a System.Boolean field as uint8_t");
    T value;
    return object && ReadField(object, name, &value) ? value : fallback;
}

} // namespace engine::mono
