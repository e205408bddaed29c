// Layers of the editor's windows: one full view at a time, pop-up dialogs, toasts.
#pragma once

#include <cstdint>

namespace Map {

enum class UILayer : int32_t { View = 0, Pop = 1, Toast = 2 };

} // namespace Map
