// HotLoadUI: marks the loading screen's root object; it has no behaviour of its own.
#pragma once

#include "engine/core/Behaviour.h"

namespace CoolFramework {

class HotLoadUI : public engine::Behaviour {};

} // namespace CoolFramework
