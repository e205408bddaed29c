// SdlInput: SDL's events as InputEvents, for GfxDevice::PollEvents. Published so the
// device's suite can check the translation on events it makes itself; code above
// engine/gfx reads InputEvents only.
#pragma once

#include "engine/gfx/InputEvent.h"

#include <optional>

union SDL_Event;

namespace engine {

// nullopt for an event the engine does not read (and for mouse events made from touches).
std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& e);

} // namespace engine
