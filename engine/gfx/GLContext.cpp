/*
 * Hands out context ids from a shared atomic counter and remembers, separately for each thread,
 * which is current.
 */
#include "engine/gfx/GLContext.h"

#include <atomic>

namespace engine::gl {
namespace {
thread_local uint64_t t_current = 0;
std::atomic<uint64_t> g_next{1};
} // namespace

uint64_t CurrentContextId() {
    return t_current;
}
void SetCurrentContextId(uint64_t id) {
    t_current = id;
}
uint64_t NewContextId() {
    return g_next++;
}

} // namespace engine::gl
