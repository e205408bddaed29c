// MapEditHistory: the map editor's undo and redo. A step holds, for every cell and
// region setting an edit changed, its value before and after, so undoing a step writes
// the old values back and redoing it the new ones; no step copies the whole map.
//
//   MapEditHistory& h = MapEditHistory::Instance();
//   h.Begin();            // a stroke, a layer clear, one field of a fixed point ...
//   h.NoteCell(key);      // before every change of that cell
//   cell->Land = 3;
//   h.End();              // the step, unless it changed nothing
//   h.Undo();             // the cells and regions it changed, to show them again
//   h.MarkSaved();        // after a save: Modified() is false until the map differs again
//
// Begin and End nest: the steps opened inside a step join it. The history belongs to
// the map tables it was recorded on: once MapDataManager holds other tables it is empty.
#pragma once

#include "map/GridData.h"
#include "map/RegionData.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Map {

class MapEditHistory {
public:
    // The most steps kept; the oldest goes when another comes.
    static constexpr size_t kLimit = 100;

    struct CellEdit {
        std::string key;
        GridData before, after;
    };
    struct RegionEdit {
        std::string key;
        std::optional<RegionData> before, after; // none: the region had no settings
    };
    struct Step {
        std::vector<CellEdit> cells;
        std::vector<RegionEdit> regions;
        uint64_t id = 0; // unique for the process: which state of the map the step leads to
    };

    static MapEditHistory& Instance();

    void Clear();
    // group: steps of one non-empty group that follow each other directly are one step
    // (the keys typed into one field of one cell).
    void Begin(std::string group = {});
    // The cell's value now, taken once per step before its first change.
    void NoteCell(const std::string& key);
    // The region's settings before the step changed them (the first note wins).
    void NoteRegion(const std::string& key, std::optional<RegionData> before);
    void End();
    bool InStep() const { return m_depth > 0; }

    // The map as it is now counts as saved (a fresh or just opened map is saved too).
    void MarkSaved();
    // Whether the map differs from its saved state: undoing back to it counts as unchanged,
    // a redo past it or a new edit as changed.
    bool Modified() const;

    size_t UndoCount() const;
    size_t RedoCount() const;
    // Writes back the values before the last step; what it changed, or none when there
    // was nothing to undo.
    std::optional<Step> Undo();
    std::optional<Step> Redo();

private:
    // Forgets everything recorded on tables MapDataManager no longer holds.
    void FollowTables();

    std::deque<Step> m_undo;
    std::vector<Step> m_redo;
    Step m_open;
    // The keys m_open notes already: a fill of thousands of cells notes each once.
    std::unordered_set<std::string> m_openKeys;
    int m_depth = 0;
    std::string m_openGroup, m_lastGroup;
    uint64_t m_nextId = 0, m_savedId = 0;
    std::weak_ptr<GridDataTable> m_cells;
    std::weak_ptr<RegionDataTable> m_regions;
};

} // namespace Map
