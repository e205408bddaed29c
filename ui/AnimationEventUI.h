// AnimationEventUI: the target of animation events on UI objects. Each event's text goes
// to the root component's handler, which forwards it to hot-fix code; the root
// component installs that handler when it starts and clears it when it goes.
#pragma once

#include "engine/core/Behaviour.h"

#include <functional>
#include <string>

namespace CoolFramework {

class AnimationEventUI : public engine::Behaviour {
public:
    using RootHandler = std::function<void(const std::string&)>;
    static void SetRootHandler(RootHandler handler);

    void eventEnter(const std::string& eventParameter);
    void Awake() override;
};

} // namespace CoolFramework
