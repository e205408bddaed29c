// Values crossing the host/managed boundary by value: what CallStatic takes and gives.
// Managed objects travel as raw pointers only for the length of one call; keep them
// longer through a GcHandle (Domain.h).
#pragma once

#include "engine/mono/Types.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine::mono {

using Bytes = std::vector<uint8_t>;

struct Value {
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, Bytes, MonoObject*> v;

    Value() = default;
    Value(bool b) : v(b) {}
    Value(int32_t i) : v(i) {}
    Value(int64_t i) : v(i) {}
    Value(float f) : v(f) {}
    Value(double d) : v(d) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(Bytes b) : v(std::move(b)) {}
    Value(MonoObject* o) : v(o) {}

    bool Empty() const { return std::holds_alternative<std::monostate>(v); }
    template <class T> bool Is() const { return std::holds_alternative<T>(v); }
    template <class T> const T& As() const { return std::get<T>(v); }
    // The value as int, or fallback when it holds something else.
    int32_t Int(int32_t fallback = 0) const { return Is<int32_t>() ? As<int32_t>() : fallback; }
    std::string Text(std::string fallback = {}) const {
        return Is<std::string>() ? As<std::string>() : fallback;
    }
    MonoObject* Object() const { return Is<MonoObject*>() ? As<MonoObject*>() : nullptr; }
};

} // namespace engine::mono
