// IRefCounter: something shared by counted references; SimpleRc is the plain counter.
// The owner argument is kept for callers that name who holds the reference; counting
// does not depend on it.
#pragma once

#include <cstdint>

namespace CoolFramework {

class IRefCounter {
public:
    virtual ~IRefCounter() = default;
    virtual int32_t RefCount() const = 0;
    virtual void Retain(const void* refOwner = nullptr) = 0;
    virtual void Release(const void* refOwner = nullptr) = 0;
};

} // namespace CoolFramework
