// ResState: where a resource record is in its one-way life: Waiting -> (Loading ->) Loaded.
#pragma once

#include <cstdint>

namespace CoolFramework {

enum class ResState : int32_t {
    Waiting = 0, // created, nothing started
    Loading = 1, // an asynchronous load is under way
    Loaded = 2,  // finished, with or without an asset
};

// "Waiting", "Loading", "Loaded".
const char* ResStateName(ResState state);

} // namespace CoolFramework
