// LandSelectNode: the terrain tool's palette — one row per terrain code with its colour
// and name. Choosing a row sends LandChange with the code; the clean button sends
// CleanAllLand. Each time the panel is shown, row 0 ("平原", paints nothing) is chosen.
#pragma once

#include "map/editor/PaletteRows.h"

#include "engine/core/Behaviour.h"

namespace engine {
class UIButton;
}

namespace Map {

class LandSelectNode : public engine::Behaviour {
public:
    PaletteRows toggleContent;
    engine::Ref<engine::UIButton> cleanButton;

    void OnEnable() override;
    // Nothing: terrain colours are fixed.
    void OnChangeColor() {}
};

} // namespace Map
