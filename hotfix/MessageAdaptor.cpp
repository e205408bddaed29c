#include "hotfix/MessageAdaptor.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <stdexcept>

MessageAdaptor::MessageAdaptor(MonoObject* instance, engine::mono::Domain& domain)
    : m_instance(instance, domain.State()), m_domain(&domain) {}

MonoObject* MessageAdaptor::Call(AdaptMethod& m, void** args) {
    MonoObject* target = m_instance.Get();
    if (!target)
        throw std::runtime_error("message adaptor: the hot-fix message is gone");
    MonoMethod* method = AdaptHelper::GetMethod(mono_object_get_class(target), m);
    bool failed = false;
    MonoObject* result = engine::mono::Method(method, m_instance.State()).InvokeRaw(target, args, &failed);
    if (failed)
        throw engine::mono::ManagedError("message adaptor: " + m.Name + " threw");
    return result;
}

void MessageAdaptor::MergeFrom(const std::vector<uint8_t>& bytes) {
    void* args[] = {m_domain->NewBytes(bytes)};
    Call(m_mergeFrom, args);
}

std::vector<uint8_t> MessageAdaptor::WriteTo() {
    MonoClass* streamClass = mono_class_from_name(mono_get_corlib(), "System.IO", "MemoryStream");
    MonoObject* stream = mono_object_new(m_domain->Raw(), streamClass);
    mono_runtime_object_init(stream);
    void* args[] = {stream};
    Call(m_writeTo, args);
    MonoMethod* toArray = mono_class_get_method_from_name(streamClass, "ToArray", 0);
    MonoObject* bytes = engine::mono::Method(toArray, m_domain->State()).InvokeRaw(stream, nullptr);
    return engine::mono::ToBytes(bytes);
}

int MessageAdaptor::CalculateSize() {
    MonoObject* boxed = Call(m_calculateSize, nullptr);
    return boxed ? *static_cast<int*>(mono_object_unbox(boxed)) : 0;
}
