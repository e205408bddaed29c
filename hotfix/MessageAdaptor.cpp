/*
 * Forwards host calls to a managed message object and converts the arguments and results. The
 * three public methods share Call, which finds the managed method and turns a managed exception
 * into a C++ one.
 */
#include "hotfix/MessageAdaptor.h"

#include "engine/mono/Boxing.h"
#include "engine/mono/Classes.h"
#include "engine/mono/Methods.h"

#include <stdexcept>

using engine::mono::ManagedObject;

// The object is held through a GC handle, but the domain only by pointer, so the domain must
// outlive the adaptor.
MessageAdaptor::MessageAdaptor(ManagedObject* instance, engine::mono::Domain& domain)
    : m_instance(instance, domain.State()), m_domain(&domain) {}

ManagedObject* MessageAdaptor::Call(AdaptMethod& m, void** args) {
    ManagedObject* target = m_instance.Get();
    if (!target)
        throw std::runtime_error("message adaptor: the hot-fix message is gone");
    // The lookup starts from the object's actual class, so it finds the methods of the concrete
    // message type.
    engine::mono::ManagedMethod* method = AdaptHelper::GetMethod(engine::mono::ClassOf(target), m);
    bool failed = false;
    ManagedObject* result = engine::mono::Method(method, m_instance.State()).InvokeRaw(target, args, &failed);
    if (failed)
        throw engine::mono::ManagedError("message adaptor: " + m.Name + " threw");
    return result;
}

void MessageAdaptor::MergeFrom(const std::vector<uint8_t>& bytes) {
    void* args[] = {m_domain->NewBytes(bytes)};
    Call(m_mergeFrom, args);
}

std::vector<uint8_t> MessageAdaptor::WriteTo() {
    // The managed method writes into a stream, so a temporary MemoryStream is passed as its one
    // argument and ToArray then yields the bytes written.
    engine::mono::ManagedClass* streamClass = engine::mono::CorlibClass("System.IO", "MemoryStream");
    ManagedObject* stream = m_domain->Construct(streamClass);
    void* args[] = {stream};
    Call(m_writeTo, args);
    engine::mono::ManagedMethod* toArray = engine::mono::FindMethod(streamClass, "ToArray", 0);
    ManagedObject* bytes = engine::mono::Method(toArray, m_domain->State()).InvokeRaw(stream, nullptr);
    return engine::mono::ToBytes(bytes);
}

int MessageAdaptor::CalculateSize() {
    return engine::mono::Unbox<int32_t>(Call(m_calculateSize, nullptr));
}
