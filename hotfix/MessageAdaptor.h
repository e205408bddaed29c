// MessageAdaptor: host-side view of a hot-fix protocol-buffer message (a managed class
// implementing Kestrel.IMessage). MergeFrom, WriteTo and CalculateSize are found
// through AdaptHelper on first use; a missing one fails with AdaptHelper's message.
#pragma once

#include "engine/mono/Domain.h"
#include "hotfix/AdaptHelper.h"

#include <cstdint>
#include <vector>

class MessageAdaptor {
public:
    MessageAdaptor(engine::mono::ManagedObject* instance, engine::mono::Domain& domain);

    void MergeFrom(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> WriteTo();
    int CalculateSize();
    engine::mono::ManagedObject* Instance() const { return m_instance.Get(); }

private:
    engine::mono::ManagedObject* Call(AdaptMethod& m, void** args);
    engine::mono::GcHandle m_instance;
    engine::mono::Domain* m_domain;
    AdaptMethod m_mergeFrom{"MergeFrom", 1};
    AdaptMethod m_writeTo{"WriteTo", 1};
    AdaptMethod m_calculateSize{"CalculateSize", 0};
};
