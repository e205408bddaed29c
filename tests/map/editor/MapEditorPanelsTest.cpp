// The tool panels on the real scene, headless: palettes chosen by clicks through the UI
// camera, the rows each palette builds, the region labels, the region popup writing the
// region table, and the fixed-point panel editing the selected cell.
#include "MapEditorTestSupport.h"

#include "map/editor/AreaSelectNode.h"
#include "map/editor/FixedPointNode.h"
#include "map/editor/LandSelectNode.h"
#include "map/editor/RegionPop.h"
#include "map/editor/RegionSelectNode.h"

#include "engine/ui/UIButton.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"

using namespace maptest;

namespace {

// Drives the tool panels the way a user does: a test opens a map, switches tool through the view,
// then presses rows, swatches and buttons by screen position. What it checks is where a press ends
// up: the view's current tag, the cell, the region table or a row's text. Fields are filled with
// SetValue instead of key events. Row widgets are fetched again by index at each use, because a
// palette may rebuild its rows between two presses.
class MapEditorPanelsTest : public MapEditorFixture {
protected:
    // Only a screen point reaches the UI camera, never the object itself, so the target has to be
    // on screen and uncovered for the press to arrive. The frame stepped afterwards lets the press
    // take effect before the caller checks anything.
    void ClickObject(engine::GameObject* go) {
        const engine::Vector3 s = scene.ui.camera->WorldToScreenPoint(go->transform()->Position());
        scene.ui.uiCamera->InjectClick({s.x, s.y});
        Step();
    }
    // A row scrolled out of the palette's view can't be pressed this way; scroll to it first.
    void ClickRow(Map::PaletteRows& rows, int i) { ClickObject(rows.Toggle(i)->gameObject()); }
};

TEST_F(MapEditorPanelsTest, TerrainPaletteChoosesTheCodeThatPaintingWrites) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    view->OnLandClicked();
    auto* node = view->landContent->GetComponent<Map::LandSelectNode>();
    // Stops the test here if rows are missing, since the checks below index up to row 6.
    ASSERT_EQ(node->toggleContent.Count(), 7);
    EXPECT_EQ(node->toggleContent.Label(0)->Text(), "平原");
    EXPECT_EQ(node->toggleContent.Label(6)->Text(), "海底路面");
    EXPECT_TRUE(node->toggleContent.Toggle(0)->Value());
    EXPECT_EQ(node->toggleContent.Toggle(0)->gameObject()->GetComponent<engine::UISprite>()->GetColor(),
              engine::Color(1, 1, 1, 1))
        << "code 0 shows white";
    // The row index is the terrain code itself: row 3 sets the tag to 3, and the cell clicked
    // below then holds Land 3.
    ClickRow(node->toggleContent, 3);
    EXPECT_EQ(view->currentLandTag, 3);
    EXPECT_TRUE(node->toggleContent.Toggle(3)->Value());
    EXPECT_FALSE(node->toggleContent.Toggle(0)->Value());
    ClickCell(2, 1);
    EXPECT_EQ(Cell(2, 1).Land, 3);
    // Clearing works on what is already painted: cell 2_1 drops from 3 to 0 without another press
    // on the map.
    ClickObject(node->cleanButton->gameObject());
    EXPECT_EQ(Cell(2, 1).Land, 0);
}

TEST_F(MapEditorPanelsTest, TheRegionPaletteScrollsToAnAddedRowAndOpensAgainAtItsTop) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    view->OnRegionClicked();
    auto* node = view->regionContent->GetComponent<Map::RegionSelectNode>();
    Map::PaletteRows& rows = node->toggleContent;
    ASSERT_TRUE(node->sv);
    engine::UIPanel* clip = node->sv->Panel();
    // Tests the row's position point against the scroll view's clip, not its whole area, and looks
    // the row up at each call so it still works after the rebuild below.
    auto shown = [&](int i) {
        return clip->IsVisibleWorldPoint(rows.Toggle(i)->gameObject()->transform()->Position());
    };
    // The palette starts with rows 0 to 7, so 30 presses make 38 rows and the last index is 37.
    for (int i = 0; i < 30; ++i)
        ClickObject(node->addButton->gameObject());
    Step();
    ASSERT_EQ(rows.Count(), 38);
    EXPECT_TRUE(shown(37));
    EXPECT_FALSE(shown(0));
    ClickRow(rows, 37);
    EXPECT_EQ(view->currentRegionTag, 37);
    // Rebuilt when shown again: the rows of the region table, from the top.
    view->OnLandClicked();
    // Added rows belong to the palette alone until a region is stored, so switching tools and back
    // drops the count from 38 to 8.
    view->OnRegionClicked();
    Step();
    ASSERT_EQ(rows.Count(), 8);
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(shown(7));
    ClickRow(rows, 0);
    EXPECT_EQ(view->currentRegionTag, 0);
}

TEST_F(MapEditorPanelsTest, AreaAndTreasurePalettesReachTheLargestNumberOfTheMap) {
    const std::string mapDir = dir / "Map";
    std::filesystem::create_directories(mapDir);
    WritePicture(mapDir + "/3.png", 300, 150);
    // Cell 0_0 carries area 12 and cell 1_0 treasure 2; these are the largest numbers the two
    // palettes count from.
    WriteText(
        mapDir + "/3.json",
        R"({"GridWidth":60,"GridHeight":30,"GridDataList":["a12____0_0","t2____1_0"],"RegionDataDictionary":{}})");
    ASSERT_TRUE(view->OpenMap(mapDir + "/3.json"));
    view->OnAreaClicked();
    auto* area = view->areaContent->GetComponent<Map::AreaSelectNode>();
    EXPECT_EQ(area->toggleContent.Count(), 13) << "rows 0 to 12";
    EXPECT_EQ(area->toggleContent.Label(0)->Text(), "删除区域");
    EXPECT_EQ(area->toggleContent.Label(12)->Text(), "区域12");
    ClickObject(area->addButton->gameObject());
    EXPECT_EQ(area->toggleContent.Count(), 14);
    ClickRow(area->toggleContent, 5);
    EXPECT_EQ(view->currentAreaTag, 5);
    view->OnTreasureClicked();
    // Treasure uses the same component type as area, on its own content object, so the two must be
    // told apart by the content they are fetched from.
    auto* treasure = view->treasureContent->GetComponent<Map::AreaSelectNode>();
    // The largest treasure is 2, which alone would need 3 rows; the minimum of 8 applies instead.
    EXPECT_EQ(treasure->toggleContent.Count(), 8) << "rows 0 to 7 at least";
    ClickRow(treasure->toggleContent, 2);
    EXPECT_EQ(view->currentTreasureTag, 2);
    // Picking a treasure leaves the area picked earlier alone, as each tool keeps its own tag.
    EXPECT_EQ(view->currentAreaTag, 5);
}

TEST_F(MapEditorPanelsTest, RegionRowsNameWhatTheRegionRefreshes) {
    CreateMap(WritePicture(dir / "bg.png", 300, 150));
    auto& regions = *Map::MapDataManager::Instance().RegionDataDictionary;
    // Only the listed kinds get an entry, so a region may lack some kinds or all of them.
    auto settings = [](std::initializer_list<std::pair<std::string, int>> counts) {
        Map::RegionData r;
        for (const auto& [k, n] : counts)
            r.RefreshCount[k] = n;
        return r;
    };
    // The table is filled before the region tool is shown, because the rows are built from it at
    // that moment.
    regions["1"] = settings({{"0", 3}});
    regions["2"] = settings({{"0", 0}, {"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}, {"6", 2}});
    regions["3"] = settings({{"0", 1}, {"1", 4}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}, {"6", 1}});
    regions["4"] = settings({{"0", 0}, {"1", 0}});
    // Kind 5 is put in ahead of kind 0; the label must follow the kind whose count isn't zero,
    // wherever it stands.
    regions["5"] = settings({{"5", 1}, {"0", 0}, {"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}});
    regions["9"] = settings({});
    view->OnRegionClicked();
    auto* node = view->regionContent->GetComponent<Map::RegionSelectNode>();
    ASSERT_EQ(node->toggleContent.Count(), 10) << "rows 0 to the largest region, 9";
    // One kind in use gives its full name, with the count for kinds 5 and 6 but not for kind 0;
    // several give short names joined by slashes. Rows 4, 6 and 9 read the same, whether the
    // counts are zero, the region has no entry or its entry is empty.
    const std::pair<int, std::string> labels[] = {{0, "删除区域"}, {1, "怪物"},   {2, "空气墙 2"},
                                                  {3, "怪/资/墙"}, {4, "空区域"}, {5, "区域剧情 1"},
                                                  {6, "空区域"},   {9, "空区域"}};
    for (const auto& [row, text] : labels)
        EXPECT_EQ(node->toggleContent.Label(row)->Text(), text) << row;
    EXPECT_EQ(node->toggleContent.SwatchLabel(3)->Text(), "3");
    ClickRow(node->toggleContent, 3);
    EXPECT_EQ(view->currentRegionTag, 3);
}

TEST_F(MapEditorPanelsTest, RegionPopWritesEveryKindOfTheRegionOnOk) {
    CreateMap(WritePicture(dir / "bg.png", 300, 150));
    view->OnRegionClicked();
    auto* node = view->regionContent->GetComponent<Map::RegionSelectNode>();
    // The swatch opens the popup for its region, while the row's toggle picks the region for
    // painting.
    ClickObject(node->toggleContent.Swatch(4)->gameObject());
    auto* pop = scene.manager->GetPanel<Map::RegionPop>();
    ASSERT_TRUE(pop->gameObject()->ActiveSelf());
    EXPECT_EQ(pop->titleLabel->Text(), "区域4");
    Map::RegionRandom* monsters = pop->Row(0);
    EXPECT_EQ(monsters->nameLabel->Text(), "怪物");
    EXPECT_EQ(monsters->countInput->Value(), "0");
    monsters->countInput->SetValue("3");
    // The number of candidates comes first: it provides the lines that the ids and probabilities
    // below are typed into.
    monsters->typeCountInput->SetValue("2");
    EXPECT_EQ(monsters->LineName(1)->Text(), "怪物2");
    monsters->IdInput(0)->SetValue("1001");
    monsters->ProbabilityInput(0)->SetValue("50");
    monsters->IdInput(1)->SetValue("1002");
    monsters->ProbabilityInput(1)->SetValue("30");
    // 21 candidates are refused: the field returns to the last accepted number.
    monsters->typeCountInput->SetValue("21");
    EXPECT_EQ(monsters->typeCountInput->Value(), "2");
    Map::RegionRandom* walls = pop->Row(6);
    walls->countInput->SetValue("x"); // not a number: not taken over
    ClickObject(pop->sureButton->gameObject());
    EXPECT_FALSE(pop->gameObject()->ActiveSelf());

    const Map::RegionData* r = Map::MapDataManager::Instance().RegionDataDictionary->Find("4");
    ASSERT_NE(r, nullptr);
    // All seven kinds are written, although only kind 0 received valid input.
    EXPECT_EQ(r->RefreshCount.size(), 7u);
    EXPECT_EQ(*r->RefreshCount.Find("0"), 3);
    EXPECT_EQ(*r->RefreshCount.Find("6"), 0);
    // Each candidate is stored as id and probability joined by an underscore, so 1001 with 50
    // becomes 1001_50. The refused 21 has cost neither line.
    EXPECT_EQ(*r->RefreshProbability.Find("0"), (std::vector<std::string>{"1001_50", "1002_30"}));
    EXPECT_TRUE(r->RefreshProbability.Find("1")->empty());
    // The palette behind the popup shows the new label without the tool being opened again.
    EXPECT_EQ(node->toggleContent.Label(4)->Text(), "怪物");

    // Reopened, the popup shows what was stored.
    ClickObject(node->toggleContent.Swatch(4)->gameObject());
    EXPECT_EQ(pop->Row(0)->countInput->Value(), "3");
    EXPECT_EQ(pop->Row(0)->typeCountInput->Value(), "2");
    EXPECT_EQ(pop->Row(0)->ProbabilityInput(1)->Value(), "30");
}

TEST_F(MapEditorPanelsTest, FixedPointPanelEditsTheSelectedCell) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    view->OnFiexedPointClicked();
    auto* node = view->fixedPointContent->GetComponent<Map::FixedPointNode>();
    // Cell 0_0 is selected as soon as the tool opens, before any press on the map.
    EXPECT_EQ(node->posKey, "0_0");
    EXPECT_TRUE(view->blinkSprite->gameObject()->ActiveSelf());
    ClickCell(3, 1);
    EXPECT_EQ(node->posKey, "3_1");
    EXPECT_EQ(node->gridPosLabel->Text(), "世界位置【3,1】");
    ASSERT_EQ(node->toggleContent.Count(), 12);
    EXPECT_EQ(node->toggleContent.Label(11)->Text(), "随机宗门入口");
    // With this tool a press on the map only selects; the row pressed here writes its index to the
    // selected cell.
    ClickRow(node->toggleContent, 4);
    EXPECT_EQ(Cell(3, 1).Touch, 4);
    EXPECT_EQ(view->FixItemDic["3_1"]->GetComponent<engine::UIWidget>()->GetColor(),
              Map::MapDataManager::GetColorByFixedPoint(4));
    node->idInput->SetValue("1001");
    node->extraInput->SetValue("gate_a");
    node->idInput->SetValue("12x"); // not a number: the id stays
    // The bad text is refused whole: the id is still 1001, not the leading 12.
    EXPECT_EQ(Cell(3, 1).TouchId, 1001);
    EXPECT_EQ(Cell(3, 1).Extra, "gate_a");
    ClickObject(node->cleanButton->gameObject());
    EXPECT_EQ(Cell(3, 1).Touch, 0);
    EXPECT_EQ(Cell(3, 1).TouchId, 0);
    EXPECT_EQ(Cell(3, 1).Extra, "gate_a") << "clearing keeps the free text";
    // The cell's marker stays in the dictionary after clearing and is merely fully transparent.
    EXPECT_EQ(view->FixItemDic["3_1"]->GetComponent<engine::UIWidget>()->GetColor().a, 0);
}

} // namespace
