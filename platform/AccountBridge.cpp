/*
 * Prints account lines on the debug console and calls hot-fix methods by name, going through the
 * IL runtime unless a function is set in callHotFix.
 */
#include "platform/AccountBridge.h"

#include "engine/mono/Runtime.h"
#include "ui/DebugMessage.h"

namespace CoolFramework {

void AccountBridge::Console(const std::string& line) {
    DebugMessage* console = DebugMessage::Instance();
    if (!console)
        return;
    console->Print(line);
    if (consoleTap)
        consoleTap(line);
}

void AccountBridge::CallHotFix(const std::string& method) {
    if (callHotFix) {
        callHotFix(method);
        return;
    }
    engine::mono::Runtime::CallStatic(kHotFixEntryType, method, {});
}

} // namespace CoolFramework
