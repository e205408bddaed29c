/*
 * Records map edits as before and after copies of cells and region settings, and writes those
 * copies back for undo and redo. An edit runs Begin, then NoteCell or NoteRegion, then the change
 * itself, then End, which reads the new values and files the step. Undo and Redo move a step
 * between the two lists and apply it to the tables held by MapDataManager. Step ids tell whether
 * the newest step is the one last saved.
 */
#include "map/editor/MapEditHistory.h"

#include "map/MapDataManager.h"

#include <algorithm>

namespace Map {
namespace {

// A copy of the region's current settings; nullopt means the region has no entry, which is a state
// of its own that undo can restore.
std::optional<RegionData> RegionNow(const std::string& key) {
    const auto& table = MapDataManager::Instance().RegionDataDictionary;
    const RegionData* settings = table ? table->Find(key) : nullptr;
    return settings ? std::optional<RegionData>(*settings) : std::nullopt;
}

// Overwrites an existing cell only; a key that is not in the table is skipped, never added.
void PutCell(const std::string& key, const GridData& value) {
    const auto& cells = MapDataManager::Instance().GridDataDictionary;
    if (GridData* cell = cells ? cells->Find(key) : nullptr)
        *cell = value;
}

void PutRegion(const std::string& key, const std::optional<RegionData>& value) {
    auto& table = MapDataManager::Instance().RegionDataDictionary;
    if (!value) {
        if (table)
            table->Erase(key);
        return;
    }
    if (!table)
        table = std::make_shared<RegionDataTable>();
    (*table)[key] = *value;
}

} // namespace

MapEditHistory& MapEditHistory::Instance() {
    static MapEditHistory history;
    return history;
}

void MapEditHistory::Clear() {
    m_undo.clear();
    m_redo.clear();
    m_open = {};
    m_openKeys.clear();
    m_depth = 0;
    m_openGroup.clear();
    m_lastGroup.clear();
    // Id 0 stands for an empty undo list. m_nextId is not reset, so ids are not handed out twice.
    m_savedId = 0;
    m_cells = MapDataManager::Instance().GridDataDictionary;
    m_regions = MapDataManager::Instance().RegionDataDictionary;
}

// The tables are held weakly and compared by identity: a different cell table means the recorded
// steps no longer apply.
void MapEditHistory::FollowTables() {
    const MapDataManager& state = MapDataManager::Instance();
    // A region table made by the first region setting belongs to the same map.
    const bool regionsMoved = !m_regions.expired() && m_regions.lock() != state.RegionDataDictionary;
    if (m_cells.lock() != state.GridDataDictionary || regionsMoved)
        Clear();
    else if (m_regions.expired())
        m_regions = state.RegionDataDictionary;
}

void MapEditHistory::Begin(std::string group) {
    // A nested Begin only raises the depth, and its group is ignored.
    if (m_depth++ == 0) {
        FollowTables();
        m_open = {};
        m_openKeys.clear();
        m_openGroup = std::move(group);
    }
}

// Must run before the cell is changed. The first note of a key in a step wins, so later notes
// cannot replace the oldest values.
void MapEditHistory::NoteCell(const std::string& key) {
    if (m_depth == 0)
        return;
    const auto& cells = MapDataManager::Instance().GridDataDictionary;
    const GridData* cell = cells ? cells->Find(key) : nullptr;
    if (!cell || !m_openKeys.insert(key).second)
        return;
    m_open.cells.push_back({key, *cell, *cell});
}

// The caller passes the old settings, nullopt for a region without an entry; a second note of the
// same key is ignored.
void MapEditHistory::NoteRegion(const std::string& key, std::optional<RegionData> before) {
    if (m_depth == 0 || std::any_of(m_open.regions.begin(), m_open.regions.end(),
                                    [&](const RegionEdit& e) { return e.key == key; }))
        return;
    m_open.regions.push_back({key, std::move(before), std::nullopt});
}

void MapEditHistory::End() {
    if (m_depth == 0 || --m_depth > 0)
        return;
    Step step = std::move(m_open);
    m_open = {};
    m_openKeys.clear();
    const auto& cells = MapDataManager::Instance().GridDataDictionary;
    for (CellEdit& e : step.cells)
        if (const GridData* cell = cells ? cells->Find(e.key) : nullptr)
            e.after = *cell;
    // Cells that ended as they began are dropped, so an edit without effect adds no step and
    // leaves the redo list alone.
    std::erase_if(step.cells, [](const CellEdit& e) { return e.before == e.after; });
    for (RegionEdit& e : step.regions)
        e.after = RegionNow(e.key);
    std::erase_if(step.regions, [](const RegionEdit& e) { return e.before == e.after; });
    if (step.cells.empty() && step.regions.empty())
        return;
    // A saved step stays as it was saved: the next key after a save is a step of its own.
    const bool joins = !m_openGroup.empty() && m_openGroup == m_lastGroup && !m_undo.empty() &&
                       m_undo.back().id != m_savedId;
    m_lastGroup = m_openGroup;
    if (joins) {
        Step& last = m_undo.back();
        // The older before value is kept and only after moves on: 0 to 1 joined by 1 to 12 becomes
        // 0 to 12. If the value returns to 0, the entry goes, and an emptied step with it.
        for (CellEdit& e : step.cells) {
            auto same = std::find_if(last.cells.begin(), last.cells.end(),
                                     [&](const CellEdit& l) { return l.key == e.key; });
            if (same != last.cells.end())
                same->after = e.after;
            else
                last.cells.push_back(std::move(e));
        }
        std::erase_if(last.cells, [](const CellEdit& e) { return e.before == e.after; });
        if (last.cells.empty() && last.regions.empty()) {
            m_undo.pop_back();
            m_lastGroup.clear();
        }
        m_redo.clear();
        return;
    }
    // The step may have made the region table.
    m_regions = MapDataManager::Instance().RegionDataDictionary;
    m_redo.clear();
    // Ids identify steps where a count could not: save at step 5, undo it, make a new edit, and
    // the list is as long as before but ends in id 6.
    step.id = ++m_nextId;
    m_undo.push_back(std::move(step));
    while (m_undo.size() > kLimit)
        m_undo.pop_front();
}

void MapEditHistory::MarkSaved() {
    m_savedId = m_undo.empty() ? 0 : m_undo.back().id;
    // Ends the running group, so later typing cannot alter the saved step.
    m_lastGroup.clear();
}

bool MapEditHistory::Modified() const {
    return (m_undo.empty() ? 0 : m_undo.back().id) != m_savedId;
}

size_t MapEditHistory::UndoCount() const {
    return m_undo.size();
}

size_t MapEditHistory::RedoCount() const {
    return m_redo.size();
}

std::optional<MapEditHistory::Step> MapEditHistory::Undo() {
    // Refused while an edit is open, since its noted values would no longer match the tables.
    if (m_depth > 0)
        return std::nullopt;
    FollowTables();
    if (m_undo.empty())
        return std::nullopt;
    m_lastGroup.clear();
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    for (const CellEdit& e : step.cells)
        PutCell(e.key, e.before);
    // Backwards, so regions the step added go in the reverse of their order.
    for (auto e = step.regions.rbegin(); e != step.regions.rend(); ++e)
        PutRegion(e->key, e->before);
    // The step keeps its id in the redo list, so redoing up to the saved step makes Modified false
    // again.
    m_redo.push_back(step);
    return step;
}

std::optional<MapEditHistory::Step> MapEditHistory::Redo() {
    if (m_depth > 0)
        return std::nullopt;
    FollowTables();
    if (m_redo.empty())
        return std::nullopt;
    m_lastGroup.clear();
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    for (const CellEdit& e : step.cells)
        PutCell(e.key, e.after);
    // Forwards, so regions the step added return in their first order.
    for (const RegionEdit& e : step.regions)
        PutRegion(e.key, e.after);
    // No trimming is needed: the step came from this list, and a new edit would have emptied the
    // redo list.
    m_undo.push_back(step);
    return step;
}

} // namespace Map
