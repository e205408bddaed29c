/*
 * Counts owners without recording who they are; the refOwner argument is ignored.
 */
#include "resources/SimpleRc.h"

namespace CoolFramework {

void SimpleRc::Retain(const void*) {
    ++mRefCount;
}

void SimpleRc::Release(const void*) {
    --mRefCount;
    if (mRefCount == 0)
        OnZeroRef();
}

} // namespace CoolFramework
