// AreaSelectNode: the area tool's palette — rows 0 ("删除区域", clears) to the largest
// area number of the map, at least 7, built the first time the panel is shown; the add
// button appends a row. Choosing row i sends AreaChange(i); the clean button sends
// CleanAllArea. TreasureNode is the same palette for treasures.
#pragma once

#include "map/GridData.h"
#include "map/editor/PaletteRows.h"
#include "ui/MsgName.h"

#include "engine/core/Behaviour.h"

namespace engine {
class UIButton;
class UIScrollView;
} // namespace engine

namespace Map {

class AreaSelectNode : public engine::Behaviour {
public:
    PaletteRows toggleContent;
    engine::Ref<engine::UIButton> addButton, cleanButton;
    engine::Ref<engine::UIScrollView> sv;
    bool isFirstIn = true;

    void OnEnable() override;
    void UpdateToggle();
    void OnAddNew();
    // At the end of the frame: with more than 8 rows, scrolls to the last.
    void ShowScore();

protected:
    virtual MsgName ChangeMessage() const { return MsgName::AreaChange; }
    virtual MsgName CleanMessage() const { return MsgName::CleanAllArea; }
    virtual int ValueOf(const GridData& cell) const { return cell.Area; }
};

class TreasureNode : public AreaSelectNode {
protected:
    MsgName ChangeMessage() const override { return MsgName::TreasureChange; }
    MsgName CleanMessage() const override { return MsgName::CleanAllTreasure; }
    int ValueOf(const GridData& cell) const override { return cell.Treasure; }
};

} // namespace Map
