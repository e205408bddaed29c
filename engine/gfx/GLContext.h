// Which GL context is current on this thread. GL objects remember the context they were
// made in, so a texture outliving one device is uploaded again on the next.
#pragma once

#include <cstdint>

namespace engine::gl {

// 0 when no device is current on this thread.
uint64_t CurrentContextId();
void SetCurrentContextId(uint64_t id);
uint64_t NewContextId();

} // namespace engine::gl
