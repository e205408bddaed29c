// A native component that stands for a managed object (a hot-fix behaviour): when host
// code hands the component to managed code, managed code gets that object instead of
// a plain wrapper.
#pragma once

#include "engine/mono/Types.h"

namespace engine::mono {

class ManagedPeer {
public:
    virtual ~ManagedPeer() = default;
    virtual MonoObject* ManagedInstance() const = 0;
};

} // namespace engine::mono
