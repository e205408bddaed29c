// MapEditorView: the map editor's main window (window layer View). It shows the current
// map's background picture in a scrollable, zoomable viewport, lays the diamond grid over
// it and shows every painted value of a cell as a coloured cell item taken from a pool.
// The file flows (create, open, save) and the tools (painting per layer, clearing,
// fixed points, layer toggles) are members of the view too; panels and popups reach it
// only through the map editor's message bus.
//
// Four coordinate systems, W x H being the cell size:
//   pixel  (px, py)  the local space of bgTexture, (0, 0) at the picture's bottom-left
//   world  (x, y)    the cell's diamond coordinates, its key "x_y"
//   centre (cx, cy)  the pixel position of a cell's centre
//   grid   (gx, gy)  column and row of the staggered layout that InitMap walks
//
//   view->InitMap();                                  // after the picture is in bgTexture
//   engine::GameObject* item = view->GetGridItem(3, -2, Map::LayerType::Region);
//
// The widgets are made by MapEditorScene; the view only wires and fills them.
#pragma once

#include "map/AStarRoadSeeker.h"
#include "map/LayerType.h"
#include "map/SavePopData.h"
#include "map/editor/MapEditHistory.h"

#include "engine/core/Math.h"
#include "engine/gfx/Texture2D.h"
#include "ui/UIBase.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class GameObject;
class Transform;
class UILabel;
class UIScrollBar;
class UITexture;
class UIToggle;
class UIWidget;
} // namespace engine

namespace Map {

class MapEditorView : public UIBase {
public:
    // Makes a new inactive item of a layer under parent.
    using ItemTemplate = std::function<engine::GameObject*(engine::Transform* parent)>;

    // Widgets, set by the scene that builds the window.
    engine::Ref<engine::UIWidget> mapContent; // the viewport; its size bounds the scrolling
    engine::Ref<engine::UITexture> bgTexture; // the picture; its local space is pixel space
    engine::Ref<engine::GameObject> posScaleContent;
    engine::Ref<engine::UIScrollBar> verticalScrollBar;
    engine::Ref<engine::UIScrollBar> horizontalScrollBar;
    engine::Ref<engine::UILabel> posLabel;
    // The status bar under the viewport (StatusText).
    engine::Ref<engine::UILabel> statusLabel;
    engine::Ref<engine::GameObject> enlargeButton, narrowButton, regionButton, areaButton, treasureButton,
        landButton, createButton, saveButton, fixedPointButton, openButton, openFileButton, workButton,
        showGridButton, undoButton, redoButton;
    engine::Ref<engine::GameObject> toggleContent;
    engine::Ref<engine::GameObject> regionContent, areaContent, treasureContent, landContent,
        fixedPointContent;
    engine::Ref<engine::GameObject> mapPlayer;
    engine::Ref<engine::UIWidget> blinkSprite;
    engine::Ref<engine::UITexture> gridLine;
    engine::Ref<engine::UIToggle> toggle1, toggle2, toggle3, toggle4, toggle5;
    // The brush bar: sizes 1, 3 and 5 (one group) and fill.
    engine::Ref<engine::GameObject> brushContent;
    engine::Ref<engine::UIToggle> brush1Toggle, brush3Toggle, brush5Toggle, fillToggle;
    engine::Ref<engine::GameObject> LandParent, RegionParent, FixParent, AreaParent, TreasureParent;
    ItemTemplate landItem, regionItem, fixItem, areaItem, treasureItem;
    engine::Ref<engine::GameObject> PoolParent;

    // State.
    int mainLevel = 0;
    int secondLevel = 0;
    int currentRegionTag = 0;
    int currentAreaTag = 0;
    int currentTreasureTag = 0;
    int currentLandTag = 0;
    std::string currentFixedPointKey;
    // Terrain, regions, areas and treasures paint brushSize x brushSize cells (1, 3 or 5)
    // around the cell under the pointer; in fill mode a press fills instead.
    int brushSize = 1;
    bool fillMode = false;
    float bgTextureScale = 1;
    float bgTextureMaxScale = 2;
    float bgTextureMinScale = 0.25f;
    bool isWork = false;
    std::unique_ptr<AStarRoadSeeker> aStarRoadSeeker;
    std::string currentPosKey;
    float loadTime = 0;
    std::array<int, 5> toggleArr{1, 1, 1, 1, 1};
    using ItemDictionary = std::unordered_map<std::string, engine::Ref<engine::GameObject>>;
    ItemDictionary LandItemDic, RegionItemDic, FixItemDic, AreaItemDic, TreasureItemDic;
    std::map<std::string, std::deque<engine::Ref<engine::GameObject>>> PoolDic;

    MapEditorView() { SetUILayer(UILayer::View); }
    UILayer GetUILayer() const override { return UILayer::View; }

    // Becoming active and inactive: handlers, listeners, pools.
    void OnEnable() override;
    void OnDisable() override;
    // The mouse wheel zooms.
    void Update() override;

    // Grid and items.
    void InitMap();
    engine::GameObject* GetGridItem(int worldPosX, int worldPosY, int type);
    void ClearAllItems();
    void ShowBtn(bool isShow);
    void ShowTime(const std::string& s);
    // The item map of a layer type 1 to 5.
    ItemDictionary& ItemsOf(int type);
    engine::GameObject* LayerParentOf(int type) const;

    // Coordinates (pairs of floats holding integers).
    engine::Vector2 getWorldPointByPixel(engine::Vector2 pixel) const;
    engine::Vector2 getCenterPointByWordPoint(engine::Vector2 world) const;
    engine::Vector2 getWordPointByCenterPoint(engine::Vector2 centre) const;
    engine::Vector2 getCenterPointByGridPoint(engine::Vector2 grid) const;
    engine::Vector2 getGridPointByCenterPoint(engine::Vector2 centre) const;
    // The pixel point under a screen point (pixels from the bottom-left of the screen).
    engine::Vector2 PixelPointOfScreen(engine::Vector2 screen) const;
    // The read-out for a pixel point: world, centre and grid point on three lines.
    std::string PositionText(engine::Vector2 pixel) const;
    void OnMouseMove(engine::Vector2 delta);
    // The status bar's line: the cell under the pointer (none: it is off the map) with its
    // value on every layer, the zoom, the map's size, and its file with "*" while it has
    // unsaved changes. "" without a map.
    std::string StatusText(std::optional<engine::Vector2> pixel) const;
    // The status bar brought up to date (every frame; the label changes only with its text).
    void UpdateStatus();
    // Whether the pointer is over the viewport.
    bool PointerOverMap() const;

    // Pools.
    void CreatePool(const std::string& key, const ItemTemplate& itemTemplate, engine::Transform* parent,
                    int count, engine::Vector3 position);
    engine::GameObject* GetPoolItem(const std::string& key, const ItemTemplate& itemTemplate,
                                    engine::Transform* parent, engine::Vector3 position);
    void RemovePoolItem(const std::string& key, engine::GameObject* item, engine::Transform* parent);
    void ClearChildsByKey(engine::Transform* parent, const std::string& key);

    // Zoom and scrolling.
    void OnEnlargeClicked();
    void OnNarrowClicked();
    void UpdatePosition();
    void showGrid();
    // Moves the picture by delta viewport units (as far as the bars reach).
    void PanBy(engine::Vector2 delta);
    // The keys of the editor: Ctrl+S / Ctrl+O / Ctrl+N save, open and new, Ctrl+Z / Ctrl+Y
    // undo and redo, + and - zoom at the pointer, the arrows scroll, 1 to 5 pick the tool
    // (terrain, regions, fixed points, areas, treasures); Space held turns a drag into a pan.
    // Keys without Ctrl are the text's while a field is being typed in.
    void HandleKeys();

    // Files (MapEditorViewFiles.cpp).
    // New, open, 返回 and closing the window go through here: leave runs at once when
    // the map has no unsaved changes; else the dialog layer asks 保存 / 不保存 / 取消.
    // Save saves first (through the id popup for a map without an id) and leaves once the
    // save succeeded; a failed or cancelled save stays. Discard leaves; cancel stays.
    void ConfirmLeave(std::function<void()> leave);
    // Whether the map shown differs from what was last opened, created or saved.
    bool HasUnsavedChanges() const;
    void OnCreateClicked();
    void OnCreatePopEnd();
    void OnSaveClicked();
    // Saves as OnSaveClicked does and runs then after a successful save.
    void SaveThen(std::function<void()> then);
    void OnSavePopEnd(SavePopData data);
    void OnOpenClicked();
    void OnOpenFileClicked();
    // Forgets what waited for a save whose id popup was closed without saving.
    void DropCancelledSave();
    // Names in a toast a folder the desktop could not show (checked every frame).
    void ReportOpenFolder();
    // Opens the map file at path (what OnOpenClicked does with the chooser's answer).
    // A file that is not a map, a name without a map id or a picture that cannot be used
    // is shown in a toast and changes nothing. Returns whether the map was taken.
    bool OpenMap(const std::string& path);

    // Tools (MapEditorViewTools.cpp).
    void setContentActive(int type);
    void OnLandClicked();
    void OnRegionClicked();
    void OnFiexedPointClicked();
    void OnAreaClicked();
    void OnTreasureClicked();
    void OnWorkClicked();
    // Where the walking figure starts: the centre of the cell in the middle of the
    // viewport (a cell away from the picture's edges), so it starts in sight.
    engine::Vector2 WalkStart() const;
    void initUIStatus();
    void hideOtherRoleGrid();
    void OnLandSelect(int landTag);
    void OnRegionSelect(int regionTag);
    void OnAreaSelect(int areaId);
    void OnTreasureSelect(int treasureId);
    void OnGridSelect();
    // Paints the cell at world point (x, y) with the active tool: what OnGridSelect does
    // to the cell under the mouse.
    void PaintCell(int x, int y);
    // Sets the brush size (1, 3 or 5; anything else is refused in a toast) or fill mode,
    // and shows it on the brush bar.
    void SetBrushSize(int size);
    void SetFillMode(bool on);
    // Paints the cells of the brush around world point (x, y) with the active tool (one
    // cell for fixed points); one undo step.
    void PaintBrush(int x, int y);
    // Gives the connected cells (neighbours share a side) that hold the value of cell
    // (x, y) on the active painting layer the current tag; one undo step. Returns how
    // many cells changed.
    int FillArea(int x, int y);
    // A drag step or the release of a stroke: paints every cell the pointer crossed since
    // the stroke's last sample, however far it moved between two samples.
    void OnGridStroke();
    // The world points of the cells a straight line between two pixel points crosses, in
    // order from the first, both ends included; neighbours share a side.
    std::vector<engine::Vector2> CellsOnSegment(engine::Vector2 from, engine::Vector2 to) const;
    void OnCleanAllLand();
    void OnCleanAllRegion();
    void OnCleanAllArea();
    void OnCleanAllTreasure();
    // Undo and redo of the last edit step (撤销 / 重做, Ctrl+Z / Ctrl+Y).
    void OnUndoClicked();
    void OnRedoClicked();
    // Shows again the cells a step undone or redone changed.
    void ShowStep(const MapEditHistory::Step& step);
    void OnFixedPointSelect(int tag);
    void OnFixedPointClear(std::string key);
    void SetLandColor(engine::Color color, engine::GameObject* go);
    void SetRegionColor(engine::Color color, int id, engine::GameObject* go);
    void SetAreaColor(engine::Color color, int id, engine::GameObject* go);
    void SetTreasureColor(engine::Color color, int id, engine::GameObject* go);
    void SetFixedPointColor(engine::Color color, engine::GameObject* go);
    // Walking preview: the route of the road search from the figure's cell to the cell
    // under the pointer, walked by the figure.
    void OnSearchSelect();
    RoadNodeTable getCurrentRoadNodesDictionary() const;
    // The walking preview's node table, kept between clicks: made again for another map
    // or when cells came or went, else only each node's Pass is brought up to date.
    std::shared_ptr<RoadNodeTable> CurrentRoadNodes();
    std::shared_ptr<RoadNodeTable> m_roadNodes;
    std::weak_ptr<GridDataTable> m_roadNodesOf;
    void OnRunOneGridEndAction(engine::Vector2 centre);
    // The centre points of the last walk, start excluded.
    std::vector<engine::Vector2> lastRoute;
    std::string getCurrentClickedRoadKey() const;
    engine::Vector2 getCurrentClickedRoadPos() const;
    // The tool panel shown now: a layer type 1 to 5, 0 walking preview, -1 none.
    int ActiveTool() const;

    // Toast message to the user.
    static void ShowToast(const std::string& text);

private:
    void WireInputs();
    void RegisterMessages();
    void UnRegisterMessages();
    void MakeLayerVisible(int type);
    // Applies bgTextureScale to posScaleContent and places it again.
    void ApplyScale();
    // One zoom step in or out keeping the picture's pixel under anchor (viewport space,
    // origin at its bottom-left) in place.
    void ZoomStep(bool in, engine::Vector2 anchor);
    engine::Vector2 ViewportCentre() const;
    engine::Vector2 PointerInViewport() const;
    void ColorItem(int type, int value, engine::GameObject* go);
    void CleanLayer(int type);
    void TakePicture(std::shared_ptr<engine::Texture2D> texture);

    // The pixel point of the stroke's last sample while a painting drag is under way.
    std::optional<engine::Vector2> m_strokeFrom;
    // Whether a stroke's undo step is open (from press to release).
    bool m_strokeStep = false;
    // Whether a press with Space held is panning the picture until its release.
    bool m_panning = false;
    // The exit code of the last folder opener, or kFolderPending while it runs.
    static constexpr int kFolderPending = -1, kFolderFailed = -2;
    std::shared_ptr<std::atomic<int>> m_openFolderOutcome;
    std::string m_openFolderPath;
    // What waits for the save under way (a leave that asked to save first).
    std::function<void()> m_afterSave;
    int m_mouseMoveHandler = 0;
    bool m_inputsWired = false;
};

} // namespace Map
