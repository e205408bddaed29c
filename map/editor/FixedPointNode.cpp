/*
 * Turns the input events of the panel into undoable changes of the map's cell table. InitData
 * picks the cell by storing its key in posKey, and the edit handlers look it up again through
 * EditedCell, so they have a target only after that. A single-cell handler opens a step in
 * MapEditHistory, notes the cell, changes it and closes the step; noting comes first because it
 * records the old values.
 */
#include "map/editor/FixedPointNode.h"

#include "map/Decimal.h"
#include "map/MapDataManager.h"
#include "map/editor/MapEditHistory.h"

#include "engine/core/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIToggle.h"
#include "ui/MsgManager.h"

#include <fmt/format.h>

namespace Map {

// Null when there is no cell table or posKey names no cell. The lookup is repeated on each call,
// so no pointer is kept across a change of table.
GridData* FixedPointNode::EditedCell() const {
    const auto& cells = MapDataManager::Instance().GridDataDictionary;
    return cells ? cells->Find(posKey) : nullptr;
}

void FixedPointNode::OnEnable() {
    if (idInput)
        idInput->onChange = [this] { OnIdChange(); };
    if (extraInput)
        extraInput->onChange = [this] { OnExtarChange(); };
    if (cleanButton)
        cleanButton->onClick = [this] { OnCleanAll(); };
    const int count = static_cast<int>(MapDataManager::FixedTouchDescribe.size());
    toggleContent.AddUntil(count);
    for (int i = 0; i < count; ++i) {
        toggleContent.OnChoose(i, [this, i] { OnChangeSelect(i); });
        if (engine::UIToggle* t = toggleContent.Toggle(i))
            t->Set(false, false);
        toggleContent.SetColor(i, MapDataManager::GetColorByFixedPoint(i));
        if (engine::UILabel* l = toggleContent.Label(i))
            l->SetText(std::string(MapDataManager::FixedTouchDescribe[static_cast<size_t>(i)]));
    }
}

void FixedPointNode::OnDisable() {
    if (idInput)
        idInput->onChange.Clear();
    if (extraInput)
        extraInput->onChange.Clear();
}

void FixedPointNode::InitData(const std::string& key) {
    posKey = key;
    const size_t bar = key.find('_');
    // Key "3_-2" is shown as 3 and -2; without a '_' the whole key is shown first and the second
    // part stays empty.
    if (gridPosLabel)
        gridPosLabel->SetText(fmt::format("世界位置【{},{}】", key.substr(0, bar),
                                          bar == std::string::npos ? "" : key.substr(bar + 1)));
    const GridData* cell = EditedCell();
    if (!cell)
        return;
    if (engine::UIToggle* t = toggleContent.Toggle(cell->Touch))
        t->Set(true, false);
    // Shown without notifying: showing a cell is not editing it.
    if (idInput)
        idInput->SetValueWithoutNotify(std::to_string(cell->TouchId));
    engine::Log::Info("--------------------------------------:" + cell->Extra);
    if (extraInput)
        extraInput->SetValueWithoutNotify(cell->Extra);
}

void FixedPointNode::OnIdChange() {
    if (!idInput)
        return;
    // An emptied box counts as id 0. It is written back without notifying, so this handler does
    // not trigger itself.
    if (idInput->Value().empty())
        idInput->SetValueWithoutNotify("0");
    GridData* cell = EditedCell();
    // Text that does not parse leaves the cell's id as it was.
    const std::optional<int> id = Decimal::Parse(idInput->Value());
    if (cell && id) {
        MapEditHistory& history = MapEditHistory::Instance();
        // The group joins keystrokes on one cell: typing 1 and then 12 over id 0 makes one step
        // from 0 to 12.
        history.Begin("id " + posKey);
        history.NoteCell(posKey);
        cell->TouchId = *id;
        history.End();
    }
}

void FixedPointNode::OnExtarChange() {
    if (GridData* cell = EditedCell(); cell && extraInput) {
        MapEditHistory& history = MapEditHistory::Instance();
        history.Begin("text " + posKey);
        history.NoteCell(posKey);
        cell->Extra = extraInput->Value();
        history.End();
    }
}

void FixedPointNode::OnChangeSelect(int tag) {
    MapEditHistory& history = MapEditHistory::Instance();
    history.Begin();
    if (GridData* cell = EditedCell()) {
        history.NoteCell(posKey);
        cell->Touch = tag;
    }
    // Sent before End, so cell edits noted while it is handled belong to the same undo step.
    MsgManager::Instance().Send<int>(MsgName::FixedPointSelect, tag);
    history.End();
}

void FixedPointNode::OnCleanAll() {
    const auto& cells = MapDataManager::Instance().GridDataDictionary;
    if (!cells)
        return;
    MapEditHistory& history = MapEditHistory::Instance();
    // One step spans the whole loop, so a single undo brings back the cleared cells together.
    history.Begin();
    for (auto& [key, cell] : *cells) {
        // A cell of kind 0 with id 5 is noted and reset too, but sends no message because its kind
        // does not change.
        if (cell.Touch != 0 || cell.TouchId != 0)
            history.NoteCell(key);
        if (cell.Touch != 0) {
            cell.Touch = 0;
            MsgManager::Instance().Send<std::string>(MsgName::FixedPointClear, key);
        }
        cell.TouchId = 0;
    }
    history.End();
}

} // namespace Map
