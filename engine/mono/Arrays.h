// Managed one-dimensional arrays from host code: making arrays of int32, byte and string,
// their length, reading elements, and copying a byte array out.
// New arrays belong to a domain; without one they go to the calling thread's current
// domain, which is the one an internal call runs in.
//
//   engine::mono::ManagedArray* route = engine::mono::NewInt32Array(indices);   // int[]
//   for (size_t i = 0; i < engine::mono::ArrayLength(keys); ++i)
//       names.push_back(engine::mono::ToUtf8(engine::mono::StringAt(keys, i)));
//
// Element access checks the index: outside the array a read gives 0 or null, so a short
// array from managed code cannot make host code read past it.
#pragma once

#include "engine/mono/Types.h"
#include "engine/mono/Value.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine::mono {

// domain nullptr: the calling thread's current domain.
MonoArray* NewInt32Array(std::span<const int32_t> values, MonoDomain* domain = nullptr);
MonoArray* NewByteArray(std::span<const uint8_t> bytes, MonoDomain* domain = nullptr);
MonoArray* NewStringArray(std::span<const std::string> items, MonoDomain* domain = nullptr);

// 0 for null.
size_t ArrayLength(MonoArray* array);

// Elements of an int[].
int32_t Int32At(MonoArray* array, size_t index);
// Elements of an array of a reference type (string[], object[], ...).
MonoObject* ObjectAt(MonoArray* array, size_t index);
MonoString* StringAt(MonoArray* array, size_t index);

// A copy of a byte[] (empty for null).
Bytes ToBytes(MonoObject* byteArray);

} // namespace engine::mono
