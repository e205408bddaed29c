// Reading managed exceptions at the boundary. The text is taken through the
// exception's own property getters: converting an exception object to a string
// directly from native code can abort the runtime.
#pragma once

#include "engine/mono/Types.h"

#include <string>
#include <string_view>

namespace engine::mono {

struct ExceptionInfo {
    std::string type; // "System.InvalidOperationException"
    std::string message;
    std::string stack;
};

ExceptionInfo DescribeException(MonoObject* exception);
// "hot-fix exception in <where>: <type>: <message>" followed by the stack, at error level.
void LogException(MonoObject* exception, std::string_view where);
std::string FormatException(const ExceptionInfo& info, std::string_view where);

} // namespace engine::mono
