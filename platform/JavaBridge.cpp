/*
 * Chooses the bridge that requests go through and delivers Java messages to scene objects by name.
 * Errors while sending end here as log lines, so one bad message does not stop the caller's loop.
 */
#include "platform/JavaBridge.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "platform/DesktopAccountSdk.h"

#include <fmt/format.h>

namespace CoolFramework {

namespace {
// A local static is built on first use, so Install works even during static initialization.
std::shared_ptr<JavaBridge>& InstalledBridge() {
    static std::shared_ptr<JavaBridge> bridge;
    return bridge;
}
} // namespace

JavaBridge& JavaBridge::Current() {
    if (auto& bridge = InstalledBridge())
        return *bridge;
    return DesktopAccountSdk::Instance();
}

void JavaBridge::Install(std::shared_ptr<JavaBridge> bridge) {
    InstalledBridge() = std::move(bridge);
}

int JavaBridge::SendToObject(const std::string& objectName, const std::string& method,
                             const std::string& text) {
    engine::GameObject* target = engine::GameObject::Find(objectName);
    if (!target) {
        engine::Log::Error(fmt::format("Java message {}: no object named {}", method, objectName));
        return 0;
    }
    try {
        const int handled = target->SendMessage(method, text);
        if (handled == 0)
            engine::Log::Error(fmt::format("Java message {}: {} has no such method", method, objectName));
        return handled;
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("Java message {} failed: {}", method, e.what()));
        // A handler that threw still counts as reached, which keeps 0 for a missing object or
        // method.
        return 1;
    }
}

} // namespace CoolFramework
