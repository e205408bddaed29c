// SimpleRc: a reference count that calls OnZeroRef when a Release brings it to exactly 0.
// It does not guard against releasing below zero.
#pragma once

#include "resources/IRefCounter.h"

namespace CoolFramework {

class SimpleRc : public IRefCounter {
public:
    int32_t RefCount() const override { return mRefCount; }
    void Retain(const void* refOwner = nullptr) override;
    // May end with this object released (see OnZeroRef); touch nothing of it afterwards.
    void Release(const void* refOwner = nullptr) override;

protected:
    virtual void OnZeroRef() {}

private:
    int32_t mRefCount = 0;
};

} // namespace CoolFramework
