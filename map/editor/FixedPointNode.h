// FixedPointNode: the fixed-point tool's panel. It edits the selected cell's fixed point
// directly: the kind (one row per kind of the fixed-point table; choosing one sends
// FixedPointSelect so the view colours the cell), the object id and the free text. The
// clean button clears every fixed point of the map (their free text stays), sending
// FixedPointClear for each cleared cell.
#pragma once

#include "map/editor/PaletteRows.h"

#include "engine/core/Behaviour.h"

#include <string>

namespace engine {
class UIButton;
class UIInput;
class UILabel;
} // namespace engine

namespace Map {

class GridData;

class FixedPointNode : public engine::Behaviour {
public:
    engine::Ref<engine::UILabel> gridPosLabel;
    PaletteRows toggleContent;
    engine::Ref<engine::UIInput> idInput, extraInput;
    engine::Ref<engine::UIButton> cleanButton;
    std::string posKey;

    void OnEnable() override;
    void OnDisable() override;
    void InitData(const std::string& key);
    void OnIdChange();
    void OnExtarChange();
    void OnChangeSelect(int tag);
    void OnCleanAll();

private:
    GridData* EditedCell() const;
};

} // namespace Map
