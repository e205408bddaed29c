/*
 * Turns a managed exception into text for the log: its class name and its Message and StackTrace
 * getters fill an ExceptionInfo, which is then formatted into one string and written as an error.
 */
#include "engine/mono/Exceptions.h"

#include "engine/core/Log.h"
#include "engine/mono/Classes.h"
#include "engine/mono/Methods.h"
#include "engine/mono/Strings.h"

#include <mono/metadata/object.h>

namespace engine::mono {
namespace {

// Invoked directly rather than through Method, which would go on to describe an exception
// thrown here.
std::string ReadStringProperty(MonoObject* object, const char* name) {
    MonoMethod* getter = FindPropertyGetter(ClassOf(object), name);
    if (!getter)
        return {};
    // Passing &inner makes the runtime hand back an exception thrown by the getter instead of
    // leaving it unhandled; the property then reads as empty.
    MonoObject* inner = nullptr;
    MonoObject* result = mono_runtime_invoke(getter, object, nullptr, &inner);
    if (inner || !result)
        return {};
    return ToUtf8(result);
}

} // namespace

ExceptionInfo DescribeException(MonoObject* exception) {
    if (!exception)
        return {};
    return {ClassName(exception), ReadStringProperty(exception, "Message"),
            ReadStringProperty(exception, "StackTrace")};
}

std::string FormatException(const ExceptionInfo& info, std::string_view where) {
    std::string text = fmt::format("hot-fix exception in {}: {}: {}", where, info.type, info.message);
    // Without a stack the text ends after the message, with no trailing newline.
    if (!info.stack.empty())
        text += "\n" + info.stack;
    return text;
}

void LogException(MonoObject* exception, std::string_view where) {
    Log::Error(FormatException(DescribeException(exception), where));
}

} // namespace engine::mono
