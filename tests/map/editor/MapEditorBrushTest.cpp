// Brush and fill, headless on the real scene: brushes of 1, 3 and 5 cells and a fill of
// a connected area of one value, on terrain, regions, areas and treasures; each one undo
// step, and what they paint is what the saved file holds.
#include "MapEditorTestSupport.h"

#include "map/LayerType.h"
#include "map/MapFile.h"
#include "map/editor/MapEditHistory.h"

#include "engine/gfx/Camera.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIToggle.h"

#include <set>

using namespace maptest;

namespace {

// The painting layers: each picked with its tool button and given a value by its palette.
struct Layer {
    int type;
    void Pick(Map::MapEditorView& view) const {
        switch (type) {
        case Map::LayerType::Land:
            return view.OnLandClicked();
        case Map::LayerType::Region:
            return view.OnRegionClicked();
        case Map::LayerType::Area:
            return view.OnAreaClicked();
        default:
            return view.OnTreasureClicked();
        }
    }
    void Select(Map::MapEditorView& view, int value) const {
        switch (type) {
        case Map::LayerType::Land:
            return view.OnLandSelect(value);
        case Map::LayerType::Region:
            return view.OnRegionSelect(value);
        case Map::LayerType::Area:
            return view.OnAreaSelect(value);
        default:
            return view.OnTreasureSelect(value);
        }
    }
};
const Layer kLayers[] = {
    {Map::LayerType::Land}, {Map::LayerType::Region}, {Map::LayerType::Area}, {Map::LayerType::Treasure}};

class MapEditorBrushTest : public MapEditorFixture {
protected:
    void SetUp() override {
        MapEditorFixture::SetUp();
        CreateMap(WritePicture(dir / "bg.png", 1200, 600));
    }
    static int ValueOn(const Map::GridData& cell, int type) {
        return cell.*(Map::LayerType::Find(type)->Value);
    }
    // The keys of the cells holding value on a layer.
    static std::set<std::string> CellsWith(const Map::GridDataTable& cells, int type, int value) {
        std::set<std::string> keys;
        for (const auto& [key, cell] : cells)
            if (ValueOn(cell, type) == value)
                keys.insert(key);
        return keys;
    }
    const Map::GridDataTable& Cells() const { return *Map::MapDataManager::Instance().GridDataDictionary; }
    Map::GridDataTable Saved() {
        view->OnSavePopEnd({5, 0});
        return *Map::MapFile::Read(dir.path() + "/Map/5.json").GridDataDictionary;
    }
};

TEST_F(MapEditorBrushTest, EachBrushPaintsItsSquareOfCellsOnEveryLayerAsOneStep) {
    for (const Layer& layer : kLayers) {
        for (int size : {1, 3, 5}) {
            SCOPED_TRACE("layer " + std::to_string(layer.type) + " brush " + std::to_string(size));
            layer.Pick(*view);
            layer.Select(*view, size + 1);
            view->SetBrushSize(size);
            const size_t steps = Map::MapEditHistory::Instance().UndoCount();
            ClickCell(10, 0);
            EXPECT_EQ(Map::MapEditHistory::Instance().UndoCount(), steps + 1);
            std::set<std::string> expected;
            for (int dx = -size / 2; dx <= size / 2; ++dx)
                for (int dy = -size / 2; dy <= size / 2; ++dy)
                    expected.insert(std::to_string(10 + dx) + "_" + std::to_string(dy));
            EXPECT_EQ(CellsWith(Saved(), layer.type, size + 1), expected);
            // The items show it too: every painted cell's item is visible.
            for (const std::string& key : expected)
                EXPECT_GT(view->ItemsOf(layer.type).at(key)->GetComponent<engine::UIWidget>()->GetColor().a,
                          0)
                    << key;
            view->OnUndoClicked();
            EXPECT_TRUE(CellsWith(Cells(), layer.type, size + 1).empty());
        }
    }
    // The brush bar shows the size; a size the editor has not is refused and named.
    view->SetBrushSize(3);
    EXPECT_TRUE(view->brush3Toggle->Value());
    EXPECT_FALSE(view->brush1Toggle->Value());
    view->SetBrushSize(4);
    EXPECT_EQ(view->brushSize, 3);
    EXPECT_EQ(ToastText(), "笔刷大小 4 不可用：只有 1、3、5");
    // Fixed points take one cell whatever the brush.
    view->SetBrushSize(5);
    view->OnFiexedPointClicked();
    ClickCell(10, 0);
    EXPECT_EQ(view->currentFixedPointKey, "10_0");
}

TEST_F(MapEditorBrushTest, FillGivesTheConnectedCellsOfOneValueTheTagAndStopsAtOthers) {
    for (const Layer& layer : kLayers) {
        SCOPED_TRACE("layer " + std::to_string(layer.type));
        // A wall of value 2 along world x = 12 splits the map in two.
        layer.Pick(*view);
        layer.Select(*view, 2);
        view->SetFillMode(false);
        view->SetBrushSize(1);
        std::vector<std::pair<int, int>> wall;
        for (const auto& [key, cell] : Cells())
            if (cell.WordPosX == 12)
                wall.push_back({cell.WordPosX, cell.WordPosY});
        ASSERT_GT(wall.size(), 5u);
        Map::MapEditHistory::Instance().Begin();
        for (const auto& [x, y] : wall)
            view->PaintCell(x, y);
        Map::MapEditHistory::Instance().End();
        size_t left = 0, right = 0;
        for (const auto& [key, cell] : Cells()) {
            left += cell.WordPosX < 12;
            right += cell.WordPosX > 12;
        }

        view->SetFillMode(true);
        layer.Select(*view, 7);
        const size_t steps = Map::MapEditHistory::Instance().UndoCount();
        ClickCell(5, 0);
        EXPECT_EQ(Map::MapEditHistory::Instance().UndoCount(), steps + 1);
        const Map::GridDataTable saved = Saved();
        const std::set<std::string> filled = CellsWith(saved, layer.type, 7);
        EXPECT_EQ(filled.size(), left);
        EXPECT_EQ(CellsWith(saved, layer.type, 2).size(), wall.size());
        EXPECT_EQ(CellsWith(saved, layer.type, 0).size(), right);
        for (const std::string& key : filled)
            EXPECT_LT(saved.Find(key)->WordPosX, 12) << key;
        // Filling with the value the area has changes nothing and makes no step.
        EXPECT_EQ(view->FillArea(5, 0), 0);
        EXPECT_EQ(Map::MapEditHistory::Instance().UndoCount(), steps + 1);
        // A drag in fill mode fills once, at the press.
        layer.Select(*view, 8);
        DragCells({{14, 0}, {15, 0}, {16, 0}});
        EXPECT_EQ(CellsWith(Cells(), layer.type, 8).size(), right);
        view->OnUndoClicked();
        view->OnUndoClicked();
        EXPECT_TRUE(CellsWith(Cells(), layer.type, 7).empty());
        EXPECT_EQ(CellsWith(Cells(), layer.type, 0).size(), left + right);
        view->OnCleanAllLand();
        view->OnCleanAllRegion();
        view->OnCleanAllArea();
        view->OnCleanAllTreasure();
    }
}

TEST_F(MapEditorBrushTest, TheBrushBarTogglesSetSizeAndFill) {
    auto click = [&](engine::UIToggle* t) {
        const engine::Vector3 s = scene.ui.camera->WorldToScreenPoint(t->transform()->Position());
        scene.ui.uiCamera->InjectClick({s.x, s.y});
        Step();
    };
    ASSERT_TRUE(view->brushContent->ActiveInHierarchy());
    click(view->brush5Toggle.Get());
    EXPECT_EQ(view->brushSize, 5);
    EXPECT_FALSE(view->brush1Toggle->Value());
    click(view->brush3Toggle.Get());
    EXPECT_EQ(view->brushSize, 3);
    EXPECT_FALSE(view->brush5Toggle->Value());
    click(view->fillToggle.Get());
    EXPECT_TRUE(view->fillMode);
    click(view->fillToggle.Get());
    EXPECT_FALSE(view->fillMode);
}

} // namespace

namespace {

// A paint of one cell costs its own cell item: no item is made or dropped for a cell
// that has one, the frame after it refreshes that item (and its number) only, and while
// the item keeps its place in the mesh nothing is packed again.
TEST_F(MapEditorBrushTest, APaintOfOneCellRewritesOnlyItsOwnItem) {
    view->OnRegionClicked();
    view->OnRegionSelect(3);
    view->SetFillMode(true);
    ClickCell(5, 0); // every cell has a region item now
    view->SetFillMode(false);
    // The read-out and the status bar follow the pointer and the edits; they are another
    // panel's widgets.
    view->posLabel->gameObject()->SetActive(false);
    view->statusLabel->gameObject()->SetActive(false);
    engine::Camera::RenderAll();
    const size_t widgets = engine::UIWidget::All().size();
    struct Case {
        int x, y, tag;
        int rebuilt; // the number's length changes ("3" to ""): its batch is packed again
    };
    const Case cases[] = {{6, 1, 4, 0}, {7, 1, 0, 1}, {7, 1, 5, 1}, {8, 1, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "_" + std::to_string(c.y) + " to " + std::to_string(c.tag));
        view->OnRegionSelect(c.tag);
        ClickCell(c.x, c.y);
        engine::UIDrawer::ResetStats();
        engine::Camera::RenderAll();
        const engine::UIDrawStats stats = engine::UIDrawer::LastStats();
        EXPECT_EQ(stats.rebuiltPanels, c.rebuilt);
        EXPECT_LE(stats.updatedWidgets, 2) << "the item and its number";
        EXPECT_EQ(engine::UIWidget::All().size(), widgets);
        EXPECT_EQ(Cell(c.x, c.y).Region, c.tag);
    }
}

} // namespace
