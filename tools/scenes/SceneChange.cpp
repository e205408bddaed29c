/*
 * Holds at most one scene name in a function-local static: Request overwrites it, and Take swaps
 * it out, leaving nothing pending.
 */
#include "tools/scenes/SceneChange.h"

namespace CoolFramework {

namespace {
std::optional<std::string>& Pending() {
    static std::optional<std::string> pending;
    return pending;
}
} // namespace

void SceneChange::Request(std::string sceneName) {
    Pending() = std::move(sceneName);
}

std::optional<std::string> SceneChange::Take() {
    std::optional<std::string> next;
    next.swap(Pending());
    return next;
}

} // namespace CoolFramework
