// The view's tools: which panel is active, the layer toggles, painting and clearing per
// layer, fixed points, and the walking preview's road search.
#include "map/editor/MapEditorView.h"

#include "map/CellKey.h"
#include "map/Decimal.h"
#include "map/MapDataManager.h"
#include "map/RoadNode.h"
#include "map/editor/FixedPointNode.h"
#include "map/editor/MapEditHistory.h"
#include "map/editor/MapPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Map {
namespace {

// Does nothing for a null object or one already in the wanted state, so callers can pass optional
// scene references and repeat a state freely.
void SetActive(engine::GameObject* go, bool active) {
    if (go && go->ActiveSelf() != active)
        go->SetActive(active);
}

void SetItemColor(engine::GameObject* go, engine::Color color, float paintedAlpha) {
    if (!go)
        return;
    // A colour with alpha 0 stays fully transparent; other alphas are replaced by the layer's own.
    // With paintedAlpha 0.8, an incoming alpha of 1 becomes 0.8 and 0 stays 0.
    if (auto* w = go->GetComponent<engine::UIWidget>())
        w->SetColor({color.r, color.g, color.b, color.a == 0 ? 0 : paintedAlpha});
}

void SetItemLabel(engine::GameObject* go, int id) {
    if (!go)
        return;
    if (auto* label = go->GetComponentInChildren<engine::UILabel>(true))
        label->SetText(id == 0 ? "" : std::to_string(id));
}

} // namespace

// The tool is not stored as a number: it is read back from what setContentActive switched on. The
// array is indexed by layer type, so its order has to follow LayerType's numbering. The preview
// has no panel of its own and is told by isWork, which is tested before the panels.
int MapEditorView::ActiveTool() const {
    const engine::GameObject* panels[] = {mapPlayer.Get(),         landContent.Get(), regionContent.Get(),
                                          fixedPointContent.Get(), areaContent.Get(), treasureContent.Get()};
    if (isWork)
        return LayerType::WalkingPreview;
    for (int type = LayerType::Land; type <= LayerType::Treasure; ++type)
        if (panels[type] && panels[type]->ActiveSelf())
            return type;
    return LayerType::NoTool;
}

// Each object is compared with the same type, so turning one tool on turns the others off, and
// NoTool turns all of them off. The blinking marker follows the fixed-point panel, and isWork has
// to change here too because ActiveTool tests it first.
void MapEditorView::setContentActive(int type) {
    SetActive(landContent.Get(), type == LayerType::Land);
    SetActive(regionContent.Get(), type == LayerType::Region);
    SetActive(fixedPointContent.Get(), type == LayerType::FixedPoint);
    if (blinkSprite)
        SetActive(blinkSprite->gameObject(), type == LayerType::FixedPoint);
    SetActive(areaContent.Get(), type == LayerType::Area);
    SetActive(treasureContent.Get(), type == LayerType::Treasure);
    SetActive(mapPlayer.Get(), type == LayerType::WalkingPreview);
    isWork = type == LayerType::WalkingPreview;
}

// Expects a layer type from Land to Treasure, since type - 1 indexes both arrays. A layer that is
// already shown is left alone. toggleArr is set before hideOtherRoleGrid runs, because that method
// decides from it which grids to show.
void MapEditorView::MakeLayerVisible(int type) {
    if (toggleArr[type - 1] != 0)
        return;
    toggleArr[type - 1] = 1;
    engine::UIToggle* toggles[] = {toggle1.Get(), toggle2.Get(), toggle3.Get(), toggle4.Get(), toggle5.Get()};
    if (engine::UIToggle* t = toggles[type - 1])
        t->Set(true, false);
    hideOtherRoleGrid();
}

void MapEditorView::OnLandClicked() {
    // Land starts again from tag 0 each time its tool is opened, so a stroke before a new choice
    // writes 0. The other tools keep their last tag.
    currentLandTag = 0;
    setContentActive(LayerType::Land);
    MakeLayerVisible(LayerType::Land);
}

void MapEditorView::OnRegionClicked() {
    setContentActive(LayerType::Region);
    MakeLayerVisible(LayerType::Region);
}

void MapEditorView::OnFiexedPointClicked() {
    setContentActive(LayerType::FixedPoint);
    MakeLayerVisible(LayerType::FixedPoint);
    // Opening the tool selects cell 0_0, so the panel and the marker have a defined cell before
    // the first click. PaintCell moves both on later clicks.
    currentFixedPointKey = "0_0";
    if (auto* node = fixedPointContent ? fixedPointContent->GetComponent<FixedPointNode>() : nullptr)
        node->InitData(currentFixedPointKey);
    if (engine::GameObject* item = GetGridItem(0, 0, LayerType::FixedPoint); item && blinkSprite)
        blinkSprite->transform()->SetLocalPosition(item->transform()->LocalPosition());
}

void MapEditorView::OnAreaClicked() {
    setContentActive(LayerType::Area);
    MakeLayerVisible(LayerType::Area);
}

void MapEditorView::OnTreasureClicked() {
    setContentActive(LayerType::Treasure);
    MakeLayerVisible(LayerType::Treasure);
}

// The figure is switched on first, then placed, then given the idle frames of the direction it
// last faced. When WalkStart finds no usable cell it returns the zero point, and the figure stands
// there.
void MapEditorView::OnWorkClicked() {
    setContentActive(LayerType::WalkingPreview);
    if (mapPlayer) {
        const engine::Vector2 start = WalkStart();
        mapPlayer->transform()->SetLocalPosition({start.x, start.y, 0});
    }
    if (auto* player = mapPlayer ? mapPlayer->GetComponent<MapPlayer>() : nullptr)
        player->PlayAnimation(player->currentDirection, MapPlayerState::Idle);
}

// Returns the centre of a cell in the picture's pixel space, or the zero point when there is no
// map, the sizes are not positive, or the chosen pixel falls in a cell the table does not hold.
engine::Vector2 MapEditorView::WalkStart() const {
    MapDataManager& state = MapDataManager::Instance();
    if (!posScaleContent || !bgTexture || !state.GridDataDictionary || bgTextureScale <= 0 ||
        state.GridWidth() <= 0 || state.GridHeight() <= 0)
        return {};
    // The picture's pixel in the middle of the viewport, kept a cell away from its edges.
    const engine::Vector3 at = posScaleContent->transform()->LocalPosition();
    const engine::Vector2 mid = ViewportCentre();
    const float w = static_cast<float>(state.GridWidth()), h = static_cast<float>(state.GridHeight());
    const float bw = static_cast<float>(bgTexture->Width()), bh = static_cast<float>(bgTexture->Height());
    // Subtracting the content's position and dividing by the scale undoes pan and zoom: mid.x 400,
    // at.x 100 and scale 0.5 give pixel 600. The limits meet at the half size when the picture is
    // narrower than two cells (width 80, cell 60: both are 40), which keeps the lower limit from
    // passing the upper one, as std::clamp requires.
    const engine::Vector2 pixel{
        std::clamp((mid.x - at.x) / bgTextureScale, std::min(w, bw / 2), std::max(bw - w, bw / 2)),
        std::clamp((mid.y - at.y) / bgTextureScale, std::min(h, bh / 2), std::max(bh - h, bh / 2))};
    const engine::Vector2 cell = getWorldPointByPixel(pixel);
    if (!state.GridDataDictionary->Find(CellKey(static_cast<int>(cell.x), static_cast<int>(cell.y))))
        return {};
    return getCenterPointByWordPoint(cell);
}

// Clears the four paint tags and closes all tools; the layer toggles and the selected fixed point
// keep their state.
void MapEditorView::initUIStatus() {
    currentLandTag = currentRegionTag = currentAreaTag = currentTreasureTag = 0;
    setContentActive(LayerType::NoTool);
}

// Shows or hides each layer's grid by its toggle alone, independent of the active tool. Entry i
// belongs to layer type i + 1, so both arrays must keep the same order.
void MapEditorView::hideOtherRoleGrid() {
    engine::GameObject* parents[] = {LandParent.Get(), RegionParent.Get(), FixParent.Get(), AreaParent.Get(),
                                     TreasureParent.Get()};
    for (int i = 0; i < 5; ++i)
        SetActive(parents[i], toggleArr[i] == 1);
}

// The four select handlers just remember the tag; cells change when PaintCell or FillArea next
// reads it for the active tool.
void MapEditorView::OnLandSelect(int landTag) {
    currentLandTag = landTag;
}
void MapEditorView::OnRegionSelect(int regionTag) {
    currentRegionTag = regionTag;
}
void MapEditorView::OnAreaSelect(int areaId) {
    currentAreaTag = areaId;
}
void MapEditorView::OnTreasureSelect(int treasureId) {
    currentTreasureTag = treasureId;
}

// Goes from the pointer's screen position to a picture pixel and then to a cell. The result may
// lie outside the map, so users of it look the key up before touching a cell.
engine::Vector2 MapEditorView::getCurrentClickedRoadPos() const {
    return getWorldPointByPixel(PixelPointOfScreen(engine::UICamera::LastEventPosition()));
}

std::string MapEditorView::getCurrentClickedRoadKey() const {
    const engine::Vector2 p = getCurrentClickedRoadPos();
    return CellKey(static_cast<int>(p.x), static_cast<int>(p.y));
}

namespace {

// Fixed points are left out because a click there selects one cell instead of writing a tag, so
// brush size and fill mode do not apply to them.
bool IsPaintingTool(int tool) {
    return tool == LayerType::Land || tool == LayerType::Region || tool == LayerType::Area ||
           tool == LayerType::Treasure;
}

} // namespace

// Fill mode counts just for painting tools. For the others the click goes to PaintBrush, which
// then reduces the brush to one cell.
void MapEditorView::OnGridSelect() {
    const engine::Vector2 p = getCurrentClickedRoadPos();
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    if (fillMode && IsPaintingTool(ActiveTool()))
        FillArea(x, y);
    else
        PaintBrush(x, y);
}

void MapEditorView::SetBrushSize(int size) {
    if (size != 1 && size != 3 && size != 5) {
        ShowToast(fmt::format("笔刷大小 {} 不可用：只有 1、3、5", size));
        return;
    }
    brushSize = size;
    engine::UIToggle* toggles[] = {brush1Toggle.Get(), brush3Toggle.Get(), brush5Toggle.Get()};
    // Halving the size as an integer maps 1, 3 and 5 to indices 0, 1 and 2. Toggles that already
    // have the right value are not set again.
    if (engine::UIToggle* t = toggles[size / 2]; t && !t->Value())
        t->Set(true, false);
    for (engine::UIToggle* t : toggles)
        if (t && t != toggles[size / 2] && t->Value())
            t->Set(false, false);
}

void MapEditorView::SetFillMode(bool on) {
    fillMode = on;
    if (fillToggle && fillToggle->Value() != on)
        fillToggle->Set(on, false);
}

// Covers a square in cell coordinates centred on (x, y): size 3 gives reach 1 and 9 cells. Parts
// that hang over the map's edge are dropped by PaintCell.
void MapEditorView::PaintBrush(int x, int y) {
    const int reach = IsPaintingTool(ActiveTool()) ? brushSize / 2 : 0;
    MapEditHistory& history = MapEditHistory::Instance();
    // PaintCell makes its own Begin and End pair for each cell inside this one, so the calls nest
    // and the outer pair brackets the whole brush mark.
    history.Begin();
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy)
            PaintCell(x + dx, y + dy);
    history.End();
}

// Replaces the connected area of equal values around (x, y) with the active tool's tag and returns
// the number of cells changed. The result is 0 without a painting tool, off the map, or when the
// start cell already has the tag.
int MapEditorView::FillArea(int x, int y) {
    MapDataManager& state = MapDataManager::Instance();
    const LayerType* layer = LayerType::Find(ActiveTool());
    if (!layer || !IsPaintingTool(layer->Type) || !state.GridDataDictionary)
        return 0;
    GridDataTable& cells = *state.GridDataDictionary;
    const GridData* start = cells.Find(CellKey(x, y));
    // Indexed by layer type; the zeros hold the places of the types that do not paint, which the
    // check above has turned away.
    const int tags[] = {0, currentLandTag, currentRegionTag, 0, currentAreaTag, currentTreasureTag};
    const int tag = tags[layer->Type];
    // The equality test is needed for the search to end: if old and new value were the same, a
    // written cell would still match the old value and be queued again and again.
    if (!start || (*start).*(layer->Value) == tag)
        return 0;
    // Breadth first over the cells of the old value; each takes the new one as it is
    // reached, so none is visited twice.
    const int from = (*start).*(layer->Value);
    MapEditHistory& history = MapEditHistory::Instance();
    history.Begin();
    // NoteCell is called while the cell still holds its old value, here and before each other
    // write to a cell in these tools. The start cell is handled apart because the loop below
    // writes neighbours only.
    history.NoteCell(CellKey(x, y));
    (*cells.Find(CellKey(x, y))).*(layer->Value) = tag;
    // The list is both the queue and the record of changed cells. With three cells in a row along
    // x filled from the middle, it becomes middle, right, left, and the method returns 3.
    std::vector<std::pair<int, int>> reached{{x, y}};
    for (size_t i = 0; i < reached.size(); ++i) {
        // The pair is copied, not referenced, because push_back below may move the list's storage
        // while cx and cy are still in use.
        const auto [cx, cy] = reached[i];
        // Cells connect across their four sides; areas that touch at a corner stay separate.
        const std::pair<int, int> around[] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
        for (const auto& [nx, ny] : around) {
            const std::string key = CellKey(nx, ny);
            GridData* cell = cells.Find(key);
            if (!cell || (*cell).*(layer->Value) != from)
                continue;
            history.NoteCell(key);
            (*cell).*(layer->Value) = tag;
            reached.push_back({nx, ny});
        }
    }
    // The grid items are coloured after the data is complete. A cell without an item is harmless,
    // since the colour setters accept null.
    for (const auto& [cx, cy] : reached)
        ColorItem(layer->Type, tag, GetGridItem(cx, cy, layer->Type));
    history.End();
    return static_cast<int>(reached.size());
}

// Handles one pointer sample of a drag. An empty m_strokeFrom marks the first sample, which acts
// like a click; later samples of a painting tool paint the line from the previous one, so a fast
// drag leaves no gaps.
void MapEditorView::OnGridStroke() {
    const engine::Vector2 to = PixelPointOfScreen(engine::UICamera::LastEventPosition());
    const bool painting = IsPaintingTool(ActiveTool());
    // A fill happens on the first sample only; otherwise dragging on would flood each area the
    // pointer enters.
    if (painting && fillMode && m_strokeFrom)
        return;
    MapDataManager& state = MapDataManager::Instance();
    // Tools that do not paint treat each sample as a click of its own, with no cells filled in
    // between. The size checks also protect CellsOnSegment, which divides by both.
    if (!m_strokeFrom || !painting || state.GridWidth() <= 0 || state.GridHeight() <= 0) {
        OnGridSelect();
        m_strokeFrom = to;
        return;
    }
    const std::vector<engine::Vector2> cells = CellsOnSegment(*m_strokeFrom, to);
    // The first cell is the last sample's, painted already.
    for (size_t i = 1; i < cells.size(); ++i)
        PaintBrush(static_cast<int>(cells[i].x), static_cast<int>(cells[i].y));
    // The next segment starts at this exact pixel. Two samples within one cell give a list of one
    // entry, so nothing is painted but the start still moves on.
    m_strokeFrom = to;
}

// Returns the cells in walking order with both end cells included, neighbours in the list sharing
// a side. Grid width and height must not be 0.
std::vector<engine::Vector2> MapEditorView::CellsOnSegment(engine::Vector2 from, engine::Vector2 to) const {
    // In the coordinates a = -(px / W + py / H - 0.5) and b = py / H - px / W + 0.5 the cells
    // are the unit squares of a plain grid: world x = -floor(a), y = floor(b)
    // (getWorldPointByPixel). The line is walked square by square, always across the
    // side it reaches first.
    const double w = MapDataManager::Instance().GridWidth(), h = MapDataManager::Instance().GridHeight();
    auto a = [&](engine::Vector2 p) { return -(p.x / w + p.y / h - 0.5); };
    auto b = [&](engine::Vector2 p) { return p.y / h - p.x / w + 0.5; };
    const engine::Vector2 first = getWorldPointByPixel(from), last = getWorldPointByPixel(to);
    // World x runs against a, so i is its negative and has to be negated again when a cell is
    // stored; j equals world y.
    int i = -static_cast<int>(first.x), j = static_cast<int>(first.y);
    const int iEnd = -static_cast<int>(last.x), jEnd = static_cast<int>(last.y);
    const double a0 = a(from), b0 = b(from), da = a(to) - a0, db = b(to) - b0;
    const int stepI = iEnd > i ? 1 : -1, stepJ = jEnd > j ? 1 : -1;
    constexpr double kNever = std::numeric_limits<double>::infinity();
    // Gives the fraction of the line at which it first leaves the cell along one axis. Cell 2,
    // step 1, start 2.25 and delta 1.5 give (3 - 2.25) / 1.5 = 0.5. A line parallel to the side
    // never reaches it, and infinity stands for that without dividing by 0.
    auto firstCrossing = [](int cell, int step, double start, double delta) {
        if (delta == 0)
            return kNever;
        return ((step > 0 ? cell + 1 : cell) - start) / delta;
    };
    double nextI = firstCrossing(i, stepI, a0, da), nextJ = firstCrossing(j, stepJ, b0, db);
    // The fraction of the line between two crossings on one axis: with da = 2 a side is crossed
    // each 0.5 of the way.
    const double perI = da != 0 ? std::abs(1 / da) : kNever, perJ = db != 0 ? std::abs(1 / db) : kNever;
    std::vector<engine::Vector2> cells;
    cells.reserve(static_cast<size_t>(std::abs(iEnd - i) + std::abs(jEnd - j) + 1));
    cells.push_back({static_cast<float>(-i) + 0.0f, static_cast<float>(j)});
    // Exactly as many steps as the end cell is away, so the walk ends on it even where
    // rounding at a side disagrees with getWorldPointByPixel.
    int leftI = std::abs(iEnd - i), leftJ = std::abs(jEnd - j);
    while (leftI + leftJ > 0) {
        // From (0.5, 0.25) to (2.5, 1.25) in (a, b), the crossings start at 0.25 for i and 0.75
        // for j. The walk is (0,0), (1,0), (1,1), (2,1); the tie at 0.75 goes to j. Once one axis
        // has no steps left, the other takes the rest whatever the crossings say.
        if (leftJ == 0 || (leftI > 0 && nextI < nextJ)) {
            i += stepI;
            nextI += perI;
            --leftI;
        } else {
            j += stepJ;
            nextJ += perJ;
            --leftJ;
        }
        cells.push_back({static_cast<float>(-i) + 0.0f, static_cast<float>(j)});
    }
    return cells;
}

// Applies the active tool to one cell. A missing map or a cell outside it is ignored before the
// history is opened, so brush and line callers need not test their coordinates.
void MapEditorView::PaintCell(int x, int y) {
    MapDataManager& state = MapDataManager::Instance();
    if (!state.GridDataDictionary || state.GridWidth() <= 0 || state.GridHeight() <= 0)
        return;
    const std::string key = CellKey(x, y);
    GridData* cell = state.GridDataDictionary->Find(key);
    if (!cell)
        return;
    MapEditHistory& history = MapEditHistory::Instance();
    history.Begin();
    history.NoteCell(key);
    switch (ActiveTool()) {
    case LayerType::Region:
        SetRegionColor(MapDataManager::GetColorByRegion(currentRegionTag), currentRegionTag,
                       GetGridItem(x, y, LayerType::Region));
        cell->Region = currentRegionTag;
        break;
    case LayerType::Land:
        SetLandColor(MapDataManager::GetColorByLand(currentLandTag), GetGridItem(x, y, LayerType::Land));
        cell->Land = currentLandTag;
        break;
    // Selects the cell for the fixed-point panel and moves the marker onto it; no value of the
    // cell is written here.
    case LayerType::FixedPoint:
        currentFixedPointKey = key;
        if (auto* node = fixedPointContent ? fixedPointContent->GetComponent<FixedPointNode>() : nullptr)
            node->InitData(key);
        if (engine::GameObject* item = GetGridItem(x, y, LayerType::FixedPoint); item && blinkSprite)
            blinkSprite->transform()->SetLocalPosition(item->transform()->LocalPosition());
        break;
    // Area and treasure tags take their colours from the region colour table.
    case LayerType::Area:
        SetAreaColor(MapDataManager::GetColorByRegion(currentAreaTag), currentAreaTag,
                     GetGridItem(x, y, LayerType::Area));
        cell->Area = currentAreaTag;
        break;
    case LayerType::Treasure:
        SetTreasureColor(MapDataManager::GetColorByRegion(currentTreasureTag), currentTreasureTag,
                         GetGridItem(x, y, LayerType::Treasure));
        cell->Treasure = currentTreasureTag;
        break;
    default:
        break;
    }
    history.End();
}

// Land cells show colour alone, at half opacity; the region, area and treasure setters also write
// the tag as text, with 0 shown as an empty label.
void MapEditorView::SetLandColor(engine::Color color, engine::GameObject* go) {
    SetItemColor(go, color, 0.5f);
}

void MapEditorView::SetRegionColor(engine::Color color, int id, engine::GameObject* go) {
    SetItemColor(go, color, 0.8f);
    SetItemLabel(go, id);
}

void MapEditorView::SetAreaColor(engine::Color color, int id, engine::GameObject* go) {
    SetItemColor(go, color, 0.7f);
    SetItemLabel(go, id);
}

void MapEditorView::SetTreasureColor(engine::Color color, int id, engine::GameObject* go) {
    SetItemColor(go, color, 0.7f);
    SetItemLabel(go, id);
}

// Unlike the other layers, the colour's alpha is used as given, which lets OnFixedPointClear hide
// an item with alpha 0.
void MapEditorView::SetFixedPointColor(engine::Color color, engine::GameObject* go) {
    if (go)
        if (auto* w = go->GetComponent<engine::UIWidget>())
            w->SetColor(color);
}

// Shows a stored value on a grid item of the given layer. Fill, clean and undo share it, so an
// item looks the same whichever of them changed it.
void MapEditorView::ColorItem(int type, int value, engine::GameObject* go) {
    switch (type) {
    case LayerType::Land:
        return SetLandColor(MapDataManager::GetColorByLand(value), go);
    case LayerType::Region:
        return SetRegionColor(MapDataManager::GetColorByRegion(value), value, go);
    case LayerType::FixedPoint:
        return SetFixedPointColor(MapDataManager::GetColorByFixedPoint(value), go);
    case LayerType::Area:
        return SetAreaColor(MapDataManager::GetColorByRegion(value), value, go);
    case LayerType::Treasure:
        return SetTreasureColor(MapDataManager::GetColorByRegion(value), value, go);
    default:
        return;
    }
}

// Walks the layer's grid items, not the cell table: each item is shown as value 0, and the cell
// under the same key is set to 0 if the table has it. The type must be one LayerType::Find knows.
// One history pair spans the whole layer.
void MapEditorView::CleanLayer(int type) {
    const LayerType* layer = LayerType::Find(type);
    MapDataManager& state = MapDataManager::Instance();
    MapEditHistory& history = MapEditHistory::Instance();
    history.Begin();
    for (auto& [key, item] : ItemsOf(type)) {
        ColorItem(type, 0, item.Get());
        if (GridData* cell = state.GridDataDictionary ? state.GridDataDictionary->Find(key) : nullptr) {
            history.NoteCell(key);
            (*cell).*(layer->Value) = 0;
        }
    }
    history.End();
}

// An empty result means there is nothing to undo, and the view stays as it is. Redo works the same
// way.
void MapEditorView::OnUndoClicked() {
    if (std::optional<MapEditHistory::Step> step = MapEditHistory::Instance().Undo())
        ShowStep(*step);
}

void MapEditorView::OnRedoClicked() {
    if (std::optional<MapEditHistory::Step> step = MapEditHistory::Instance().Redo())
        ShowStep(*step);
}

// Takes just the keys from the step and reads the values from the cell table, so the history must
// have put them back before this runs. That is why undo and redo can share it.
void MapEditorView::ShowStep(const MapEditHistory::Step& step) {
    const auto& cells = MapDataManager::Instance().GridDataDictionary;
    for (const MapEditHistory::CellEdit& e : step.cells) {
        const GridData* cell = cells ? cells->Find(e.key) : nullptr;
        if (!cell)
            continue;
        // All five layers are refreshed for an edited cell, whichever one the edit touched; layers
        // with no item for the key are skipped.
        for (int type = LayerType::Land; type <= LayerType::Treasure; ++type) {
            const ItemDictionary& items = ItemsOf(type);
            if (auto it = items.find(e.key); it != items.end())
                ColorItem(type, (*cell).*(LayerType::Find(type)->Value), it->second.Get());
        }
        // The fixed-point panel shows the cell's values again.
        if (e.key == currentFixedPointKey && ActiveTool() == LayerType::FixedPoint)
            if (auto* node = fixedPointContent ? fixedPointContent->GetComponent<FixedPointNode>() : nullptr)
                node->InitData(e.key);
    }
}

void MapEditorView::OnCleanAllLand() {
    CleanLayer(LayerType::Land);
}
void MapEditorView::OnCleanAllRegion() {
    CleanLayer(LayerType::Region);
}
void MapEditorView::OnCleanAllArea() {
    CleanLayer(LayerType::Area);
}
void MapEditorView::OnCleanAllTreasure() {
    CleanLayer(LayerType::Treasure);
}

// Colours the item of the selected cell without writing to the cell table. The key is split at the
// underscore, so "12_7" gives x 12 and y 7; a key without one, or with a part that does not parse,
// is ignored.
void MapEditorView::OnFixedPointSelect(int tag) {
    const size_t bar = currentFixedPointKey.find('_');
    if (bar == std::string::npos)
        return;
    const auto x = Decimal::Parse(std::string_view(currentFixedPointKey).substr(0, bar));
    const auto y = Decimal::Parse(std::string_view(currentFixedPointKey).substr(bar + 1));
    if (!x || !y)
        return;
    SetFixedPointColor(MapDataManager::GetColorByFixedPoint(tag), GetGridItem(*x, *y, LayerType::FixedPoint));
}

// Works on the key it is given, which need not be the selected cell.
void MapEditorView::OnFixedPointClear(std::string key) {
    const size_t bar = key.find('_');
    if (bar == std::string::npos)
        return;
    const auto x = Decimal::Parse(std::string_view(key).substr(0, bar));
    const auto y = Decimal::Parse(std::string_view(key).substr(bar + 1));
    if (!x || !y)
        return;
    SetFixedPointColor({1, 1, 1, 0}, GetGridItem(*x, *y, LayerType::FixedPoint));
}

RoadNodeTable MapEditorView::getCurrentRoadNodesDictionary() const {
    const MapDataManager& state = MapDataManager::Instance();
    return state.GridDataDictionary ? RoadNode::MakeTable(*state.GridDataDictionary) : RoadNodeTable{};
}

// Keeps the road table between searches and rebuilds it when the map's cell table is another
// object or has another size. The weak pointer allows that comparison without keeping an old map
// alive. Without a map, the result is an empty table.
std::shared_ptr<RoadNodeTable> MapEditorView::CurrentRoadNodes() {
    const MapDataManager& state = MapDataManager::Instance();
    const std::shared_ptr<GridDataTable> cells = state.GridDataDictionary;
    if (!m_roadNodes || !cells || m_roadNodesOf.lock() != cells || m_roadNodes->size() != cells->size()) {
        m_roadNodes = std::make_shared<RoadNodeTable>(getCurrentRoadNodesDictionary());
        m_roadNodesOf = cells;
        return m_roadNodes;
    }
    for (const auto& [key, cell] : *cells) {
        auto it = m_roadNodes->find(key);
        // With equal sizes, finding each cell's key proves that both tables have the same keys;
        // one missing key means a full rebuild.
        if (it == m_roadNodes->end()) {
            m_roadNodes = std::make_shared<RoadNodeTable>(getCurrentRoadNodesDictionary());
            return m_roadNodes;
        }
        // Painting land changes which cells can be walked without changing the keys, so this flag
        // is refreshed on each call.
        it->second.Pass = !MapDataManager::LandBlocksWalking(cell.Land);
    }
    return m_roadNodes;
}

void MapEditorView::OnSearchSelect() {
    if (!mapPlayer)
        return;
    // The start is taken from where the figure stands now, so a click during a walk or after a
    // drag searches from there.
    const engine::Vector3 at = mapPlayer->transform()->LocalPosition();
    const engine::Vector2 figure = getWorldPointByPixel({at.x, at.y});
    currentPosKey = CellKey(static_cast<int>(figure.x), static_cast<int>(figure.y));
    const std::string targetKey = getCurrentClickedRoadKey();
    auto nodes = CurrentRoadNodes();
    aStarRoadSeeker = std::make_unique<AStarRoadSeeker>(nodes);
    auto start = nodes->find(currentPosKey);
    auto target = nodes->find(targetKey);
    // Either end may lie off the map. In that case, as when no usable path is found, the last
    // route and any walk under way are left alone.
    if (start == nodes->end() || target == nodes->end())
        return;
    std::vector<RoadNode*> path;
    const AStarRoadSeeker::Result result =
        aStarRoadSeeker->SeekPath(false, &start->second, &target->second, path);
    if (result == AStarRoadSeeker::Result::OutOfStepRange || path.size() < 2)
        return;
    lastRoute.clear();
    // Entry 0 is skipped as the cell the figure starts from: a path of 4 nodes gives 3 points to
    // walk to.
    for (size_t i = 1; i < path.size(); ++i)
        lastRoute.push_back(
            getCenterPointByWordPoint({static_cast<float>(path[i]->Cx), static_cast<float>(path[i]->Cy)}));
    if (auto* player = mapPlayer->GetComponent<MapPlayer>())
        player->PlayMoveAnimation(lastRoute,
                                  [this](engine::Vector2 reached) { OnRunOneGridEndAction(reached); });
}

// Keeps currentPosKey in step with the walk by turning each reached centre back into its cell.
void MapEditorView::OnRunOneGridEndAction(engine::Vector2 centre) {
    const engine::Vector2 w = getWordPointByCenterPoint(centre);
    currentPosKey = CellKey(static_cast<int>(w.x), static_cast<int>(w.y));
}

} // namespace Map
