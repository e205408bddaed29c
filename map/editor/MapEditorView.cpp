// The view's grid, items, pools, coordinates, zoom and read-out. The file flows are in
// MapEditorViewFiles.cpp, the tools in MapEditorViewTools.cpp.
#include "map/editor/MapEditorView.h"

#include "map/CellKey.h"
#include "map/GridData.h"
#include "map/MapDataManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/InputEvent.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"
#include "ui/MsgManager.h"
#include "ui/Toast.h"
#include "ui/UIManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Map {
namespace {

// Drawing depths: the cell sprites of each layer in a band of their own (a cell's x + y
// is added), every label above all sprites, so the sprites draw in one batch and the
// labels in another.
constexpr int kLayerDepth[6] = {0, 1000, 2000, 3000, 4000, 5000};

// Both sizes are read from the shared map state on each call, so the conversions follow a newly
// opened map at once. They are 0 when the state has no cell size, and the conversions divide by
// them, so callers check for a positive size first, as InitMap and StatusText do.
float W() {
    return static_cast<float>(MapDataManager::Instance().GridWidth());
}
float H() {
    return static_cast<float>(MapDataManager::Instance().GridHeight());
}

// A null button or an object without a UIButton is passed over, so a layout may leave buttons out.
// The handler is assigned, not added: wiring again when the view is enabled again replaces it, and
// one click still runs it once.
void OnClick(engine::GameObject* button, std::function<void()> fn) {
    if (!button)
        return;
    if (auto* b = button->GetComponent<engine::UIButton>())
        b->onClick = std::move(fn);
}

} // namespace

// Puts the view in its state without a map: tools hidden until InitMap shows them, walking mode
// off. What is hooked up here to the message bus, the scroll bars and the mouse-move event is
// taken off again in OnDisable, so an addition to one needs its counterpart in the other.
void MapEditorView::OnEnable() {
    isWork = false;
    ShowBtn(false);
    RegisterMessages();
    WireInputs();
    if (horizontalScrollBar)
        horizontalScrollBar->onChange.AddOnce("MapEditorView.UpdatePosition", [this] { UpdatePosition(); });
    if (verticalScrollBar)
        verticalScrollBar->onChange.AddOnce("MapEditorView.UpdatePosition", [this] { UpdatePosition(); });
    // The returned handle is the only way back to this handler; OnDisable needs it to remove the
    // lambda, which holds this view's pointer.
    m_mouseMoveHandler = engine::UICamera::onMouseMove.Add([this](engine::Vector2 d) { OnMouseMove(d); });
    engine::Transform* pool = PoolParent ? PoolParent->transform() : nullptr;
    for (const LayerType& layer : LayerType::All()) {
        // Indexed by the layer's type number, which starts at 1, so slot 0 stays empty. The order
        // must match the table in GetGridItem, or a pool would be filled with one layer's sprites
        // and refilled with another's.
        const ItemTemplate* t[] = {nullptr, &landItem, &regionItem, &fixItem, &areaItem, &treasureItem};
        CreatePool(std::string(layer.PoolKey), *t[layer.Type], pool, layer.PoolSize, {});
    }
}

// The stroke is closed here because its release may no longer arrive; Begin and End on the history
// have to stay paired. The start point is dropped too, so the next stroke does not continue from
// the old one.
void MapEditorView::OnDisable() {
    UnRegisterMessages();
    // A stroke cut off by closing still ends its step.
    if (m_strokeStep)
        MapEditHistory::Instance().End();
    m_strokeStep = false;
    m_strokeFrom.reset();
    if (horizontalScrollBar)
        horizontalScrollBar->onChange.Remove(std::string("MapEditorView.UpdatePosition"));
    if (verticalScrollBar)
        verticalScrollBar->onChange.Remove(std::string("MapEditorView.UpdatePosition"));
    engine::UICamera::onMouseMove.Remove(m_mouseMoveHandler);
}

void MapEditorView::Update() {
    ReportOpenFolder();
    DropCancelledSave();
    HandleKeys();
    UpdateStatus();
    // Only the sign of the wheel is used: a frame with any scrolling gives one zoom step, however
    // far the wheel turned.
    const float wheel = engine::UICamera::ScrollDelta();
    // Only a wheel over the map zooms; over a palette it scrolls the palette.
    if (wheel == 0 || !PointerOverMap())
        return;
    ZoomStep(wheel > 0, PointerInViewport());
}

// Runs in three stages. Undo, redo, new and open are checked first and need no map; save needs a
// map but works while a text field is selected; the plain keys come last, after the text field
// check, because a digit typed into a field would otherwise switch the tool.
void MapEditorView::HandleKeys() {
    using engine::InputKey;
    using engine::UICamera;
    if (UICamera::CtrlKeyPressed(InputKey::Z))
        OnUndoClicked();
    if (UICamera::CtrlKeyPressed(InputKey::Y))
        OnRedoClicked();
    if (UICamera::CtrlKeyPressed(InputKey::N))
        OnCreateClicked();
    if (UICamera::CtrlKeyPressed(InputKey::O))
        OnOpenClicked();
    // The map's own keys wait for a map (its buttons are shown with it).
    if (!saveButton || !saveButton->ActiveSelf())
        return;
    if (UICamera::CtrlKeyPressed(InputKey::S))
        OnSaveClicked();
    const engine::GameObject* selected = UICamera::SelectedObject();
    if (selected && selected->GetComponent<engine::UIInput>())
        return;
    // Key zoom holds the pixel under the pointer when it is over the map, and the middle of the
    // view otherwise.
    const engine::Vector2 anchor = PointerOverMap() ? PointerInViewport() : ViewportCentre();
    if (UICamera::KeyPressed(InputKey::Plus))
        ZoomStep(true, anchor);
    if (UICamera::KeyPressed(InputKey::Minus))
        ZoomStep(false, anchor);
    constexpr float kArrowStep = 64;
    // The deltas move the picture, not the view: Left pushes the picture 64 units to the right,
    // which brings what lies further left into sight. Up pushes it down for the same reason.
    const std::pair<InputKey, engine::Vector2> arrows[] = {{InputKey::Left, {kArrowStep, 0}},
                                                           {InputKey::Right, {-kArrowStep, 0}},
                                                           {InputKey::Up, {0, -kArrowStep}},
                                                           {InputKey::Down, {0, kArrowStep}}};
    for (const auto& [key, delta] : arrows)
        if (UICamera::KeyPressed(key))
            PanBy(delta);
    const std::pair<InputKey, void (MapEditorView::*)()> tools[] = {
        {InputKey::Digit1, &MapEditorView::OnLandClicked},
        {InputKey::Digit2, &MapEditorView::OnRegionClicked},
        {InputKey::Digit3, &MapEditorView::OnFiexedPointClicked},
        {InputKey::Digit4, &MapEditorView::OnAreaClicked},
        {InputKey::Digit5, &MapEditorView::OnTreasureClicked}};
    for (const auto& [key, pick] : tools)
        if (UICamera::KeyPressed(key))
            (this->*pick)();
}

// Takes the last event position through the UI camera into world space and tests it against the
// viewport's rectangle, not the picture's, so the empty margin around a small picture counts as
// the map. Without a camera or viewport the answer is no.
bool MapEditorView::PointerOverMap() const {
    engine::UICamera* ui = engine::UICamera::Current();
    engine::Camera* cam = ui ? ui->GetCamera() : nullptr;
    if (!cam || !mapContent)
        return false;
    const engine::Vector2 at = engine::UICamera::LastEventPosition();
    return mapContent->ContainsWorldPoint(cam->ScreenToWorldPoint({at.x, at.y, 0}));
}

// Each registration has its twin in UnRegisterMessages with the same message, payload type and
// handler. A message added here must be added there as well, or the bus would keep calling a view
// that has been disabled.
void MapEditorView::RegisterMessages() {
    MsgManager& bus = MsgManager::Instance();
    bus.Register(MsgName::CreatePopEnd, this, &MapEditorView::OnCreatePopEnd);
    bus.Register<SavePopData>(MsgName::SavePopEnd, this, &MapEditorView::OnSavePopEnd);
    bus.Register<int>(MsgName::RegionChange, this, &MapEditorView::OnRegionSelect);
    bus.Register<int>(MsgName::AreaChange, this, &MapEditorView::OnAreaSelect);
    bus.Register<int>(MsgName::TreasureChange, this, &MapEditorView::OnTreasureSelect);
    bus.Register<int>(MsgName::LandChange, this, &MapEditorView::OnLandSelect);
    bus.Register(MsgName::CleanAllRegion, this, &MapEditorView::OnCleanAllRegion);
    bus.Register(MsgName::CleanAllArea, this, &MapEditorView::OnCleanAllArea);
    bus.Register(MsgName::CleanAllTreasure, this, &MapEditorView::OnCleanAllTreasure);
    bus.Register(MsgName::CleanAllLand, this, &MapEditorView::OnCleanAllLand);
    bus.Register<int>(MsgName::FixedPointSelect, this, &MapEditorView::OnFixedPointSelect);
    bus.Register<std::string>(MsgName::FixedPointClear, this, &MapEditorView::OnFixedPointClear);
}

void MapEditorView::UnRegisterMessages() {
    MsgManager& bus = MsgManager::Instance();
    bus.UnRegister(MsgName::CreatePopEnd, this, &MapEditorView::OnCreatePopEnd);
    bus.UnRegister<SavePopData>(MsgName::SavePopEnd, this, &MapEditorView::OnSavePopEnd);
    bus.UnRegister<int>(MsgName::RegionChange, this, &MapEditorView::OnRegionSelect);
    bus.UnRegister<int>(MsgName::AreaChange, this, &MapEditorView::OnAreaSelect);
    bus.UnRegister<int>(MsgName::TreasureChange, this, &MapEditorView::OnTreasureSelect);
    bus.UnRegister<int>(MsgName::LandChange, this, &MapEditorView::OnLandSelect);
    bus.UnRegister(MsgName::CleanAllRegion, this, &MapEditorView::OnCleanAllRegion);
    bus.UnRegister(MsgName::CleanAllArea, this, &MapEditorView::OnCleanAllArea);
    bus.UnRegister(MsgName::CleanAllTreasure, this, &MapEditorView::OnCleanAllTreasure);
    bus.UnRegister(MsgName::CleanAllLand, this, &MapEditorView::OnCleanAllLand);
    bus.UnRegister<int>(MsgName::FixedPointSelect, this, &MapEditorView::OnFixedPointSelect);
    bus.UnRegister<std::string>(MsgName::FixedPointClear, this, &MapEditorView::OnFixedPointClear);
}

void MapEditorView::WireInputs() {
    OnClick(enlargeButton.Get(), [this] { OnEnlargeClicked(); });
    OnClick(narrowButton.Get(), [this] { OnNarrowClicked(); });
    OnClick(showGridButton.Get(), [this] { showGrid(); });
    OnClick(landButton.Get(), [this] { OnLandClicked(); });
    OnClick(regionButton.Get(), [this] { OnRegionClicked(); });
    OnClick(fixedPointButton.Get(), [this] { OnFiexedPointClicked(); });
    OnClick(areaButton.Get(), [this] { OnAreaClicked(); });
    OnClick(treasureButton.Get(), [this] { OnTreasureClicked(); });
    OnClick(workButton.Get(), [this] { OnWorkClicked(); });
    OnClick(createButton.Get(), [this] { OnCreateClicked(); });
    OnClick(saveButton.Get(), [this] { OnSaveClicked(); });
    OnClick(openButton.Get(), [this] { OnOpenClicked(); });
    OnClick(openFileButton.Get(), [this] { OnOpenFileClicked(); });
    OnClick(undoButton.Get(), [this] { OnUndoClicked(); });
    OnClick(redoButton.Get(), [this] { OnRedoClicked(); });
    if (bgTexture) {
        // A drag step paints; a press or release paints, or starts a walk in walking mode.
        auto* listener = engine::UIEventListener::Get(bgTexture->gameObject());
        listener->onDrag = [this](engine::GameObject*, engine::Vector2) {
            if (!m_panning)
                OnGridStroke();
        };
        listener->onPress = [this](engine::GameObject*, bool pressed) {
            // Space held: the press pans instead of painting, until its release.
            if (pressed && engine::UICamera::KeyHeld(engine::InputKey::Space))
                m_panning = true;
            // Tested before walking mode and painting, so panning works in both. The flag lasts
            // until the release even if Space is let go earlier, and that release is swallowed
            // here, so it neither paints nor ends a history step.
            if (m_panning) {
                if (!pressed)
                    m_panning = false;
                return;
            }
            if (isWork) {
                if (pressed)
                    OnSearchSelect();
                return;
            }
            // A stroke is one undo step.
            MapEditHistory& history = MapEditHistory::Instance();
            if (pressed) {
                // A step still open here means its release never reached the painting branch; it
                // is closed before the new one begins, which keeps Begin and End paired.
                if (m_strokeStep)
                    history.End();
                history.Begin();
                m_strokeStep = true;
                OnGridSelect();
                // Set after the first cell is handled, in unscaled picture pixels, so the start of
                // the stroke stays on the same spot of the picture if the view is zoomed or
                // scrolled before the next drag step.
                m_strokeFrom = PixelPointOfScreen(engine::UICamera::LastEventPosition());
            } else {
                // The last piece of the stroke is painted while its start point is still set and
                // its history step still open. Clearing or ending first would cut that piece off
                // from the stroke or leave it out of the undo step.
                OnGridStroke();
                m_strokeFrom.reset();
                if (m_strokeStep)
                    history.End();
                m_strokeStep = false;
            }
        };
    }
    const std::pair<engine::UIToggle*, int> brushes[] = {
        {brush1Toggle.Get(), 1}, {brush3Toggle.Get(), 3}, {brush5Toggle.Get(), 5}};
    // The init-captures copy the pair's parts into the lambda, since C++17 does not let a
    // structured binding be captured directly and the array is gone once this method returns. The
    // handler checks the value because a toggle also reports being switched off, which must not
    // set a size.
    for (const auto& [t, size] : brushes)
        if (t)
            t->onChange = [this, t = t, size = size] {
                if (t->Value())
                    SetBrushSize(size);
            };
    if (engine::UIToggle* t = fillToggle.Get())
        t->onChange = [this, t] { SetFillMode(t->Value()); };
    engine::UIToggle* toggles[] = {toggle1.Get(), toggle2.Get(), toggle3.Get(), toggle4.Get(), toggle5.Get()};
    for (int i = 0; i < 5; ++i) {
        engine::UIToggle* t = toggles[i];
        if (!t)
            continue;
        // The index and toggle are captured by value because both are locals of the loop. The
        // array entry is written before hideOtherRoleGrid runs, so that call finds the new state.
        t->onChange = [this, i, t] {
            toggleArr[i] = t->Value() ? 1 : 0;
            hideOtherRoleGrid();
        };
    }
}

// The create and open buttons are left out of the list because they are the way to get a map in
// the first place. The save button's active state doubles as the sign of an open map that
// HandleKeys reads, so it has to stay in the list.
void MapEditorView::ShowBtn(bool isShow) {
    for (engine::GameObject* go :
         {enlargeButton.Get(), narrowButton.Get(), saveButton.Get(), landButton.Get(), regionButton.Get(),
          areaButton.Get(), treasureButton.Get(), fixedPointButton.Get(), workButton.Get(),
          showGridButton.Get(), undoButton.Get(), redoButton.Get(), toggleContent.Get(), brushContent.Get()})
        if (go)
            go->SetActive(isShow);
}

// Logs the time since the previous call and restarts the measurement, so calls placed after
// successive stages give the duration of each stage, not a running total.
void MapEditorView::ShowTime(const std::string& s) {
    const float now = static_cast<float>(engine::Time::RealtimeSinceStartup());
    engine::Log::Info(fmt::format("-----{} 耗时:{}", s, now - loadTime));
    loadTime = now;
}

// A number that names none of the first four layers ends up at the treasure items, so the type has
// to be checked before calling; GetGridItem does so with LayerType::Find. LayerParentOf falls back
// the same way.
MapEditorView::ItemDictionary& MapEditorView::ItemsOf(int type) {
    switch (type) {
    case LayerType::Land:
        return LandItemDic;
    case LayerType::Region:
        return RegionItemDic;
    case LayerType::FixedPoint:
        return FixItemDic;
    case LayerType::Area:
        return AreaItemDic;
    default:
        return TreasureItemDic;
    }
}

engine::GameObject* MapEditorView::LayerParentOf(int type) const {
    switch (type) {
    case LayerType::Land:
        return LandParent.Get();
    case LayerType::Region:
        return RegionParent.Get();
    case LayerType::FixedPoint:
        return FixParent.Get();
    case LayerType::Area:
        return AreaParent.Get();
    default:
        return TreasureParent.Get();
    }
}

// Lays out a newly set map: sizes the picture and the grid lines, resets zoom and scrolling, then
// makes sure the table has a cell for each grid position and a sprite for each non-zero layer
// value. The picture gets its size before ApplyScale, which computes the scroll range from it.
void MapEditorView::InitMap() {
    ShowBtn(true);
    MapDataManager& state = MapDataManager::Instance();
    const int gridW = state.GridWidth(), gridH = state.GridHeight();
    const int tw = bgTexture && bgTexture->GetMainTexture() ? bgTexture->GetMainTexture()->Width() : 0;
    const int th = bgTexture && bgTexture->GetMainTexture() ? bgTexture->GetMainTexture()->Height() : 0;
    if (blinkSprite)
        blinkSprite->SetDimensions(gridW, gridH);
    if (bgTexture)
        bgTexture->SetDimensions(tw, th);
    engine::Log::Info(std::to_string(gridH));
    if (gridLine) {
        // 0.03125 is 1/32, the scale that brings the 32 pixel high tile to the cell height. With
        // cells of 128 x 64 and a picture of 2048 x 1024, s is 2, the line texture is 1024 x 512
        // before scaling, and the UV rectangle repeats the tile 16 times each way.
        const float s = static_cast<float>(gridH) * 0.03125f;
        gridLine->transform()->SetLocalScale({s, s, s});
        if (s > 0) {
            // The tile is one 64 x 32 cell; repeated over the picture it draws the grid.
            gridLine->SetDimensions(static_cast<int>(std::ceil(static_cast<float>(tw) / s)),
                                    static_cast<int>(std::ceil(static_cast<float>(th) / s)));
            gridLine->SetUVRect({0, 0, gridW > 0 ? static_cast<float>(tw) / static_cast<float>(gridW) : 0,
                                 static_cast<float>(th) / static_cast<float>(gridH)});
        }
    }
    // A map opens at scale 1 on the top-left of its picture.
    if (horizontalScrollBar)
        horizontalScrollBar->SetValueWithoutNotify(0);
    if (verticalScrollBar)
        verticalScrollBar->SetValueWithoutNotify(0);
    bgTextureScale = 1;
    ApplyScale();
    // This only forgets which sprite belongs to which cell; handing the sprites themselves back to
    // the pools is done by ClearAllItems.
    for (int type = LayerType::Land; type <= LayerType::Treasure; ++type)
        ItemsOf(type).clear();
    // A damaged file's cell size of 0 leaves no grid to lay out.
    if (gridW <= 0 || gridH <= 0)
        return;
    // Columns lie half a cell apart, hence the factor 2; the additions cover the cells cut by the
    // picture's edges. A picture of 2048 x 1024 with cells of 128 x 64 gives 16 * 2 + 3 = 35
    // columns and 16 + 2 = 18 rows.
    const int cols = (tw / gridW) * 2 + 3;
    const int rows = th / gridH + 2;
    if (cols <= 0)
        return;
    if (!state.GridDataDictionary)
        state.GridDataDictionary = std::make_shared<GridDataTable>();
    GridDataTable& cells = *state.GridDataDictionary;
    for (int gx = 0; gx < cols; ++gx)
        for (int gy = 0; gy < rows; ++gy) {
            // Goes from column and row through the cell's centre to its world position, which is
            // the key of the table. World coordinates can be negative: with cells of 128 x 64,
            // column 4 of row 0 has its centre at (256, 0) and becomes cell (2, -2).
            const engine::Vector2 world = getWordPointByCenterPoint(
                getCenterPointByGridPoint({static_cast<float>(gx), static_cast<float>(gy)}));
            const int x = static_cast<int>(world.x), y = static_cast<int>(world.y);
            const std::string key = CellKey(x, y);
            GridData* cell = cells.Find(key);
            // Cells already in the table keep their values, so a loaded map is only filled up
            // where it has gaps.
            if (!cell) {
                GridData fresh;
                fresh.WordPosX = x;
                fresh.WordPosY = y;
                cell = cells.TryAdd(key, fresh).first;
            }
            for (const LayerType& layer : LayerType::All()) {
                const int value = layer.ValueOf(*cell);
                // Sprites are made only for values other than 0; an empty cell costs a table entry
                // but no object.
                if (value != 0)
                    ColorItem(layer.Type, value, GetGridItem(x, y, layer.Type));
            }
        }
}

// Returns the layer's sprite for a cell, creating it on first use, so painting a cell again reuses
// its sprite. An unknown type gives null before it can index the template and depth tables. A
// stored reference whose object is gone counts as missing and is replaced.
engine::GameObject* MapEditorView::GetGridItem(int worldPosX, int worldPosY, int type) {
    const LayerType* layer = LayerType::Find(type);
    if (!layer)
        return nullptr;
    const std::string key = CellKey(worldPosX, worldPosY);
    ItemDictionary& items = ItemsOf(type);
    if (auto it = items.find(key); it != items.end() && it->second)
        return it->second.Get();
    const ItemTemplate* templates[] = {nullptr, &landItem, &regionItem, &fixItem, &areaItem, &treasureItem};
    engine::GameObject* item = GetPoolItem(std::string(layer->PoolKey), *templates[type],
                                           PoolParent ? PoolParent->transform() : nullptr, {});
    if (!item)
        return nullptr;
    if (engine::GameObject* parent = LayerParentOf(type))
        item->transform()->SetParent(parent->transform(), false);
    item->SetName(key);
    const engine::Vector2 centre =
        getCenterPointByWordPoint({static_cast<float>(worldPosX), static_cast<float>(worldPosY)});
    item->transform()->SetLocalPosition({centre.x, centre.y, 0});
    if (auto* w = item->GetComponent<engine::UIWidget>()) {
        MapDataManager& state = MapDataManager::Instance();
        w->SetDimensions(layer->ItemWidth(state.GridWidth()), layer->ItemHeight(state.GridHeight()));
        // A sprite from the pool may still carry its last colour, so it starts fully transparent;
        // the caller gives it its colour, as InitMap does through ColorItem.
        w->SetColor({0, 0, 0, 0});
        // Cells further up the picture draw over the ones below them.
        w->SetDepth(kLayerDepth[type] + worldPosX + worldPosY);
    }
    engine::Log::Info(fmt::format("GetGridItem 新建---key：{}, Type:{}", key, type));
    items[key] = item;
    return item;
}

// Both halves are needed. An entry left in a dictionary would still point at a sprite lying in the
// pool, and that sprite may next be handed out for a different cell.
void MapEditorView::ClearAllItems() {
    for (int type = LayerType::Land; type <= LayerType::Treasure; ++type)
        ItemsOf(type).clear();
    for (const LayerType& layer : LayerType::All())
        if (engine::GameObject* parent = LayerParentOf(layer.Type))
            ClearChildsByKey(parent->transform(), std::string(layer.PoolKey));
}

// Coordinates. Divisions are single precision; W div 2 is an integer division.

engine::Vector2 MapEditorView::getWorldPointByPixel(engine::Vector2 p) const {
    const float x = std::ceil(p.x / W() - 0.5f + p.y / H());
    const float y = -std::ceil(p.x / W() - 0.5f - p.y / H());
    return {x + 0.0f, y + 0.0f}; // + 0 turns -0 into 0
}

// World x runs right and up, world y left and up, each by half a cell. With cells of 128 x 64,
// cell (4, 1) has its centre at (3 * 64, 5 * 32) = (192, 160).
engine::Vector2 MapEditorView::getCenterPointByWordPoint(engine::Vector2 world) const {
    return {std::floor((world.x - world.y) * W() * 0.5f) + 0.0f,
            std::floor((world.x + world.y) * H() * 0.5f) + 0.0f};
}

// The inverse of getCenterPointByWordPoint, meant for centres only: (192, 160) gives floor(1.5 +
// 2.5) = 4 and floor(2.5 - 1.5) = 1. A pixel off the centre can land in a neighbour, as (200, 150)
// would give (3, 0) instead of (4, 1); use getWorldPointByPixel for those.
engine::Vector2 MapEditorView::getWordPointByCenterPoint(engine::Vector2 c) const {
    return {std::floor(c.x / W() + c.y / H()) + 0.0f, std::floor(c.y / H() - c.x / W()) + 0.0f};
}

// Odd columns sit half a cell higher than even ones, which is what r adds. With cells of 128 x 64,
// column 3 of row 2 has its centre at (3 * 64, 2 * 64 + 32) = (192, 160).
engine::Vector2 MapEditorView::getCenterPointByGridPoint(engine::Vector2 g) const {
    const int halfW = MapDataManager::Instance().GridWidth() / 2;
    const float r = std::fmod(g.x, 2.0f);
    return {std::floor(g.x * static_cast<float>(halfW)) + 0.0f,
            std::floor(g.y * H() + r * H() * 0.5f) + 0.0f};
}

// The floor drops the half-cell lift of odd columns: with cells of 128 x 64, the centre (192, 160)
// gives column 192/64 = 3 and row floor(2.5) = 2.
engine::Vector2 MapEditorView::getGridPointByCenterPoint(engine::Vector2 c) const {
    const int halfW = MapDataManager::Instance().GridWidth() / 2;
    return {std::floor(c.x / static_cast<float>(halfW)) + 0.0f, std::floor(c.y / H()) + 0.0f};
}

// Goes from the screen to the world through the UI camera, then into the picture's own space. That
// last step undoes scroll and zoom, so the result is in unscaled picture pixels. Without a camera
// or picture it returns (0, 0), which a caller cannot tell from a real pixel.
engine::Vector2 MapEditorView::PixelPointOfScreen(engine::Vector2 screen) const {
    engine::UICamera* ui = engine::UICamera::Current();
    engine::Camera* cam = ui ? ui->GetCamera() : nullptr;
    if (!cam || !bgTexture)
        return {};
    const engine::Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    const engine::Vector3 local = bgTexture->transform()->InverseTransformPoint(world);
    return {local.x, local.y};
}

std::string MapEditorView::PositionText(engine::Vector2 pixel) const {
    const engine::Vector2 world = getWorldPointByPixel(pixel);
    const engine::Vector2 centre = getCenterPointByWordPoint(world);
    const engine::Vector2 grid = getGridPointByCenterPoint(centre);
    auto i = [](float v) { return static_cast<int>(v); };
    return fmt::format("世界位置：{},{}\n中心位置：{},{}\n方格位置：{},{}", i(world.x), i(world.y),
                       i(centre.x), i(centre.y), i(grid.x), i(grid.y));
}

void MapEditorView::OnMouseMove(engine::Vector2 delta) {
    // Panning comes before the checks below, so it does not depend on the position label being
    // there.
    if (m_panning)
        PanBy(delta);
    // Without a map there is no cell size to measure with.
    if (!posLabel || MapDataManager::Instance().GridWidth() <= 0 ||
        MapDataManager::Instance().GridHeight() <= 0)
        return;
    posLabel->SetText(PositionText(PixelPointOfScreen(engine::UICamera::LastEventPosition())));
}

// Builds the status line from the current state without changing anything. It is empty while no
// map is laid out. A missing pixel, or one over a cell the table does not hold, leaves the dash in
// place of the cell's values. A negative MainLevel stands for a map without a file yet.
std::string MapEditorView::StatusText(std::optional<engine::Vector2> pixel) const {
    const MapDataManager& state = MapDataManager::Instance();
    if (!state.GridDataDictionary || state.GridWidth() <= 0 || state.GridHeight() <= 0 || !bgTexture)
        return "";
    std::string cell = "格 —";
    if (pixel) {
        const engine::Vector2 world = getWorldPointByPixel(*pixel);
        const int x = static_cast<int>(world.x), y = static_cast<int>(world.y);
        if (const GridData* data = state.GridDataDictionary->Find(CellKey(x, y)))
            cell = fmt::format("格 {},{}  地形 {}  区域 {}  定点 {}  面积 {}  宝藏 {}", x, y, data->Land,
                               data->Region, data->Touch, data->Area, data->Treasure);
    }
    const std::string file =
        state.MainLevel >= 0 ? fmt::format("{}.json", state.MainLevel) : std::string("新地图（未保存）");
    return fmt::format("{}  |  缩放 {}%  |  {}×{} 像素，{} 格  |  {}{}", cell,
                       static_cast<int>(std::lround(bgTextureScale * 100)), bgTexture->Width(),
                       bgTexture->Height(), state.GridDataDictionary->size(), file,
                       HasUnsavedChanges() ? " *" : "");
}

void MapEditorView::UpdateStatus() {
    if (!statusLabel)
        return;
    std::optional<engine::Vector2> pixel;
    if (PointerOverMap())
        pixel = PixelPointOfScreen(engine::UICamera::LastEventPosition());
    std::string text = StatusText(pixel);
    // This runs on each update, so the label is touched only when its text differs.
    if (text != statusLabel->Text())
        statusLabel->SetText(std::move(text));
}

// Pools.

void MapEditorView::CreatePool(const std::string& key, const ItemTemplate& itemTemplate,
                               engine::Transform* parent, int count, engine::Vector3) {
    // Only sprites waiting in the pool are counted, not those laid out on the map. The entry for
    // the key is made even without a template, in which case the pool starts empty.
    std::deque<engine::Ref<engine::GameObject>>& pool = PoolDic[key];
    if (!itemTemplate)
        return;
    // Topped up to count: the view becoming active again finds its items waiting.
    for (int i = static_cast<int>(pool.size()); i < count; ++i) {
        engine::GameObject* go = itemTemplate(parent);
        go->SetActive(false);
        pool.push_back(go);
    }
}

// Takes the sprite that has waited longest, or builds a new one when the pool is empty, so the
// pool's size is a head start and not a limit. Null comes back only when there is neither a
// waiting sprite nor a template. Name, colour and depth are left as they were; the caller sets
// them.
engine::GameObject* MapEditorView::GetPoolItem(const std::string& key, const ItemTemplate& itemTemplate,
                                               engine::Transform* parent, engine::Vector3 position) {
    auto& pool = PoolDic[key];
    while (!pool.empty()) {
        engine::Ref<engine::GameObject> go = pool.front();
        pool.pop_front();
        if (!go) {
            engine::Log::Error("对象池错误");
            // Leaves the loop on a reference whose object is gone; the code below then builds a
            // fresh sprite.
            break;
        }
        go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPosition(position);
        go->transform()->SetLocalScale({1, 1, 1});
        go->SetActive(true);
        return go.Get();
    }
    if (!itemTemplate)
        return nullptr;
    engine::GameObject* go = itemTemplate(parent);
    go->transform()->SetLocalPosition(position);
    go->SetActive(true);
    return go;
}

// The item must not be waiting in the pool already: that is not checked, and a sprite queued twice
// would later be handed out for two cells.
void MapEditorView::RemovePoolItem(const std::string& key, engine::GameObject* item,
                                   engine::Transform* parent) {
    if (!item)
        return;
    item->transform()->SetParent(parent, false);
    PoolDic[key].push_back(item);
    item->SetActive(false);
}

void MapEditorView::ClearChildsByKey(engine::Transform* parent, const std::string& key) {
    if (!parent || parent->ChildCount() == 0)
        return;
    engine::Log::Error(fmt::format("key:{}, 删除数量：{}", key, parent->ChildCount()));
    engine::Transform* pool = PoolParent ? PoolParent->transform() : nullptr;
    // Takes the first child until none is left, because moving a child to the pool's parent
    // shortens this list; counting an index upwards would skip every second one. The pool's parent
    // must therefore not be the layer's parent itself, or the loop would not end.
    while (parent->ChildCount() > 0)
        RemovePoolItem(key, parent->GetChild(0)->gameObject(), pool);
}

// Zoom and scrolling.

void MapEditorView::OnEnlargeClicked() {
    // The click leaves the pointer on the button and off the picture, so the middle of the
    // viewport is held in place instead.
    ZoomStep(true, ViewportCentre());
}

void MapEditorView::OnNarrowClicked() {
    ZoomStep(false, ViewportCentre());
}

engine::Vector2 MapEditorView::ViewportCentre() const {
    if (!mapContent)
        return {};
    return {static_cast<float>(mapContent->Width()) / 2, static_cast<float>(mapContent->Height()) / 2};
}

// Gives the pointer in the viewport's own space, the same one ViewportCentre and the content's
// local position use, so ZoomStep can subtract them directly. Without a camera or viewport it
// falls back to the centre.
engine::Vector2 MapEditorView::PointerInViewport() const {
    engine::UICamera* ui = engine::UICamera::Current();
    engine::Camera* cam = ui ? ui->GetCamera() : nullptr;
    if (!cam || !mapContent)
        return ViewportCentre();
    const engine::Vector2 at = engine::UICamera::LastEventPosition();
    const engine::Vector3 local =
        mapContent->transform()->InverseTransformPoint(cam->ScreenToWorldPoint({at.x, at.y, 0}));
    return {local.x, local.y};
}

void MapEditorView::ZoomStep(bool in, engine::Vector2 anchor) {
    const float before = bgTextureScale;
    if (in && bgTextureScale < bgTextureMaxScale)
        bgTextureScale += 0.1f;
    else if (!in && bgTextureScale > bgTextureMinScale)
        bgTextureScale -= 0.1f;
    // The picture's pixel under the anchor stays under it: the bars are set to the
    // position that keeps it there, as far as they reach.
    if (posScaleContent && mapContent && bgTexture && before > 0) {
        const engine::Vector3 at = posScaleContent->transform()->LocalPosition();
        // Undoes the old scroll and scale to find the picture's pixel under the anchor. In an 800
        // wide viewport with a 2000 wide picture scrolled to -600, anchor 200 is pixel 800. At
        // scale 1.1 the free space is 800 - 2200 = -1400, so the bar goes to (200 - 880) / -1400 =
        // 0.486, which puts pixel 800 back at 200.
        const engine::Vector2 pixel{(anchor.x - at.x) / before, (anchor.y - at.y) / before};
        const float s = bgTextureScale;
        const float freeX =
            static_cast<float>(mapContent->Width()) - s * static_cast<float>(bgTexture->Width());
        const float freeY =
            static_cast<float>(mapContent->Height()) - s * static_cast<float>(bgTexture->Height());
        // Negative free space means the picture is larger than the viewport; otherwise there is
        // nothing to scroll, and the division could be by 0. The bars are set without notice so
        // that UpdatePosition does not run on a half-changed state; ApplyScale places the picture
        // once at the end.
        if (freeX < 0 && horizontalScrollBar)
            horizontalScrollBar->SetValueWithoutNotify(
                std::clamp((anchor.x - pixel.x * s) / freeX, 0.0f, 1.0f));
        if (freeY < 0 && verticalScrollBar)
            verticalScrollBar->SetValueWithoutNotify(
                1 - std::clamp((anchor.y - pixel.y * s) / freeY, 0.0f, 1.0f));
    }
    ApplyScale();
}

void MapEditorView::ApplyScale() {
    // Depth keeps scale 1: a flat scale of 0 would make the content's transform singular,
    // and the pointer could no longer be brought back into the picture's pixel space.
    if (posScaleContent)
        posScaleContent->transform()->SetLocalScale({bgTextureScale, bgTextureScale, 1});
    UpdatePosition();
}

// Places the picture from the bars and the scale. An 800 wide viewport over a picture 2000 wide
// when scaled has -1200 free, so a bar at 0.25 puts it at -300, with a handle of 800 / 2000 = 0.4.
// The vertical bar counts from the top while y counts from the bottom, hence 1 - v.
void MapEditorView::UpdatePosition() {
    if (!posScaleContent || !mapContent || !bgTexture)
        return;
    const float h = horizontalScrollBar ? horizontalScrollBar->Value() : 0;
    const float v = verticalScrollBar ? verticalScrollBar->Value() : 1;
    const float s = bgTextureScale;
    const float vw = static_cast<float>(mapContent->Width()), vh = static_cast<float>(mapContent->Height());
    const float bw = static_cast<float>(bgTexture->Width()), bh = static_cast<float>(bgTexture->Height());
    // A picture smaller than the viewport along an axis sits in its middle, on whole
    // pixels; a larger one is scrolled by its bar, whose handle shows the part in sight.
    const float freeX = vw - s * bw, freeY = vh - s * bh;
    posScaleContent->transform()->SetLocalPosition({freeX >= 0 ? std::floor(freeX / 2) : h * freeX,
                                                    freeY >= 0 ? std::floor(freeY / 2) : (1 - v) * freeY, 0});
    if (horizontalScrollBar)
        horizontalScrollBar->SetBarSize(s * bw > 0 ? std::clamp(vw / (s * bw), 0.0f, 1.0f) : 1);
    if (verticalScrollBar)
        verticalScrollBar->SetBarSize(s * bh > 0 ? std::clamp(vh / (s * bh), 0.0f, 1.0f) : 1);
}

// Turns a shift into bar values, so panning and scrolling cannot disagree. With -1280 free, a
// shift of 64 to the right changes the horizontal bar by 64 / -1280 = -0.05; the vertical sign is
// reversed because that bar counts from the top. The clamp stops at the picture's edges, and an
// axis on which the picture fits does not move.
void MapEditorView::PanBy(engine::Vector2 delta) {
    if (!posScaleContent || !mapContent || !bgTexture)
        return;
    const float s = bgTextureScale;
    const float freeX = static_cast<float>(mapContent->Width()) - s * static_cast<float>(bgTexture->Width());
    const float freeY =
        static_cast<float>(mapContent->Height()) - s * static_cast<float>(bgTexture->Height());
    // The content sits at (h * freeX, (1 - v) * freeY): the bars that move it by delta.
    if (freeX < 0 && horizontalScrollBar)
        horizontalScrollBar->SetValueWithoutNotify(
            std::clamp(horizontalScrollBar->Value() + delta.x / freeX, 0.0f, 1.0f));
    if (freeY < 0 && verticalScrollBar)
        verticalScrollBar->SetValueWithoutNotify(
            std::clamp(verticalScrollBar->Value() - delta.y / freeY, 0.0f, 1.0f));
    UpdatePosition();
}

// Flips the grid's own active flag, so the grid lines keep their choice whatever their parents'
// state is.
void MapEditorView::showGrid() {
    if (gridLine)
        gridLine->gameObject()->SetActive(!gridLine->gameObject()->ActiveSelf());
}

void MapEditorView::ShowToast(const std::string& text) {
    if (UIManager* manager = UIManager::Instance()) {
        // A toast still showing is closed so the new text is the one seen.
        manager->CloseUI<Toast>();
        manager->OpenUI<Toast>(text);
    }
    // Logged outside the check, so the text is not lost when there is no window manager to show
    // it.
    engine::Log::Info("toast: " + text);
}

} // namespace Map
