#include "engine/mono/Exceptions.h"

#include "engine/core/Log.h"
#include "engine/mono/Domain.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace engine::mono {
namespace {

std::string ReadStringProperty(MonoObject* object, const char* name) {
    for (MonoClass* k = mono_object_get_class(object); k; k = mono_class_get_parent(k)) {
        MonoProperty* prop = mono_class_get_property_from_name(k, name);
        if (!prop)
            continue;
        MonoMethod* getter = mono_property_get_get_method(prop);
        if (!getter)
            return {};
        MonoObject* inner = nullptr;
        MonoObject* result = mono_runtime_invoke(getter, object, nullptr, &inner);
        if (inner || !result)
            return {};
        return ToUtf8(reinterpret_cast<MonoString*>(result));
    }
    return {};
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
    if (!info.stack.empty())
        text += "\n" + info.stack;
    return text;
}

void LogException(MonoObject* exception, std::string_view where) {
    Log::Error(FormatException(DescribeException(exception), where));
}

} // namespace engine::mono
