#include "ui/AnimationEventUI.h"

namespace CoolFramework {
namespace {
AnimationEventUI::RootHandler& Handler() {
    static AnimationEventUI::RootHandler handler;
    return handler;
}
} // namespace

void AnimationEventUI::SetRootHandler(RootHandler handler) {
    Handler() = std::move(handler);
}

void AnimationEventUI::eventEnter(const std::string& eventParameter) {
    if (Handler())
        Handler()(eventParameter);
}

void AnimationEventUI::Awake() {
    // Animation events reach components by method name, like the other named callbacks.
    RegisterMessage("eventEnter", [this](const std::string& text) { eventEnter(text); });
}

} // namespace CoolFramework
