// Undo and redo in the map editor, headless on the real scene: every kind of edit is one
// step that undo takes back to the file as it was opened and redo brings again; the
// history keeps its limit and forgets the redo side on a new edit.
#include "MapEditorTestSupport.h"

#include "map/LayerType.h"
#include "map/editor/FixedPointNode.h"
#include "map/editor/MapEditHistory.h"
#include "map/editor/RegionPop.h"
#include "map/editor/RegionSelectNode.h"

#include "engine/ui/UIButton.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"

#include <functional>

using namespace maptest;

namespace {

// Adds to the shared fixture the clicks, the saved map and the checks the undo tests use. The
// tests compare the text of a whole saved file, so a change left behind on a layer the edit did
// not mean to touch shows up as well.
class MapEditorUndoTest : public MapEditorFixture {
protected:
    // Projects the object's world position to the screen and injects the click there, so the press
    // goes through the UI camera like a user's instead of calling a handler. The Step lets a frame
    // run before the caller looks at the result.
    void ClickObject(engine::GameObject* go) {
        const engine::Vector3 s = scene.ui.camera->WorldToScreenPoint(go->transform()->Position());
        scene.ui.uiCamera->InjectClick({s.x, s.y});
        Step();
    }
    Map::FixedPointNode* FixedPoints() const {
        return view->fixedPointContent->GetComponent<Map::FixedPointNode>();
    }
    // The region popup of a region, its monster count set and confirmed.
    void SetMonsterCount(int region, const std::string& count) {
        // Opening the region panel makes its palette rows, so this has to come before the swatch
        // is looked up.
        view->OnRegionClicked();
        auto* palette = view->regionContent->GetComponent<Map::RegionSelectNode>();
        ClickObject(palette->toggleContent.Swatch(region)->gameObject());
        auto* pop = scene.manager->GetPanel<Map::RegionPop>();
        // A failed ASSERT leaves only this helper: the calling test goes on with its next line.
        ASSERT_TRUE(pop->gameObject()->ActiveSelf());
        pop->Row(0)->countInput->SetValue(count);
        ClickObject(pop->sureButton->gameObject());
        ASSERT_FALSE(pop->gameObject()->ActiveSelf());
    }
    // A map with something on every layer and settings for region 3, saved as map 5.
    std::string SavedMap() {
        CreateMap(WritePicture(dir / "bg.png", 600, 300));
        view->OnRegionClicked();
        view->OnRegionSelect(3);
        DragCells({{0, 0}, {1, 0}});
        view->OnLandClicked();
        view->OnLandSelect(2);
        ClickCell(1, 1);
        view->OnAreaClicked();
        view->OnAreaSelect(1);
        ClickCell(3, 0);
        view->OnTreasureClicked();
        view->OnTreasureSelect(2);
        ClickCell(4, 0);
        view->OnFiexedPointClicked();
        ClickCell(2, 1);
        ClickObject(FixedPoints()->toggleContent.Toggle(2)->gameObject());
        FixedPoints()->idInput->SetValue("7");
        SetMonsterCount(3, "2");
        // The ids go straight to the save handler, without the popup. The first one names the
        // file, so this writes 5.json.
        view->OnSavePopEnd({5, 0});
        return Map::MapDataManager::Instance().MapDictionary + "5.json";
    }
    // Writes the open map over 5.json again and returns the text, which serves as a print of the
    // whole map state. The undo steps below run after such saves, so a save must leave the history
    // alone.
    std::string Save() {
        view->OnSavePopEnd({5, 0});
        return ReadText(Map::MapDataManager::Instance().MapDictionary + "5.json");
    }
    // Every cell item shows its cell's value: hidden at 0, its number on the labelled layers.
    void ExpectItemsShowTheirCells(const std::string& when) {
        for (int type = Map::LayerType::Land; type <= Map::LayerType::Treasure; ++type) {
            for (const auto& [key, item] : view->ItemsOf(type)) {
                const Map::GridData* cell = Map::MapDataManager::Instance().GridDataDictionary->Find(key);
                ASSERT_NE(cell, nullptr) << key;
                // Fixed points are read from Touch directly; the other layers name their cell
                // member in the layer table, read here through a pointer to member.
                const int value = type == Map::LayerType::FixedPoint
                                      ? cell->Touch
                                      : (*cell).*(Map::LayerType::Find(type)->Value);
                // Both sides are yes-or-no answers: the item must be transparent exactly when the
                // value is 0, so a leftover item and a missing one both fail.
                EXPECT_EQ(item->GetComponent<engine::UIWidget>()->GetColor().a == 0, value == 0)
                    << when << ": layer " << type << " cell " << key;
                if (type != Map::LayerType::Land && type != Map::LayerType::FixedPoint) {
                    EXPECT_EQ(item->GetComponentInChildren<engine::UILabel>()->Text(),
                              value == 0 ? "" : std::to_string(value))
                        << when << ": layer " << type << " cell " << key;
                }
            }
        }
    }
};

TEST_F(MapEditorUndoTest, EveryKindOfEditIsOneStepUndoneToTheOpenedFileAndRedone) {
    const std::string json = SavedMap();
    const std::string original = ReadText(json);
    // Two empty texts would compare equal below and prove nothing.
    ASSERT_FALSE(original.empty());
    Map::MapEditHistory& history = Map::MapEditHistory::Instance();
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"region stroke",
         [&] {
             view->OnRegionClicked();
             view->OnRegionSelect(4);
             // The drag covers four cells and still has to count as one step.
             DragCells({{0, 1}, {1, 1}, {2, 1}, {2, 2}});
         }},
        {"terrain over terrain",
         [&] {
             view->OnLandClicked();
             view->OnLandSelect(3);
             // Cell 1_1 already holds terrain 2, so undo has to bring back 2 and not merely empty
             // the cell.
             ClickCell(1, 1);
         }},
        {"area",
         [&] {
             view->OnAreaClicked();
             view->OnAreaSelect(2);
             // 3_0 goes from area 1 to 2 and 3_1 from nothing to 2, so one undo restores two
             // different old values.
             DragCells({{3, 0}, {3, 1}});
         }},
        {"treasure",
         [&] {
             view->OnTreasureClicked();
             view->OnTreasureSelect(1);
             ClickCell(5, 0);
         }},
        {"region clear", [&] { view->OnCleanAllRegion(); }},
        {"terrain clear", [&] { view->OnCleanAllLand(); }},
        {"area clear", [&] { view->OnCleanAllArea(); }},
        {"treasure clear", [&] { view->OnCleanAllTreasure(); }},
        {"settings of a region that had them", [&] { SetMonsterCount(3, "5"); }},
        {"settings of a new region", [&] { SetMonsterCount(6, "1"); }},
        {"fixed-point kind",
         [&] {
             view->OnFiexedPointClicked();
             ClickCell(2, 1);
             ClickObject(FixedPoints()->toggleContent.Toggle(5)->gameObject());
         }},
        {"fixed-point id",
         [&] {
             view->OnFiexedPointClicked();
             ClickCell(2, 1);
             FixedPoints()->idInput->SetValue("1001");
         }},
        {"fixed-point text",
         [&] {
             view->OnFiexedPointClicked();
             ClickCell(2, 1);
             FixedPoints()->extraInput->SetValue("gate_a");
         }},
        {"fixed-point clear",
         [&] {
             view->OnFiexedPointClicked();
             ClickObject(FixedPoints()->cleanButton->gameObject());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written afresh for each case, because an earlier case that failed may have
        // left its edit in it.
        WriteText(json, original);
        ASSERT_TRUE(view->OpenMap(json)) << ToastText();
        Step();
        ShowPictureBottom();
        // The baseline: if opening and saving alone changed the text, the comparisons after undo
        // would mean nothing.
        ASSERT_EQ(Save(), original) << "a map saved as opened is the same file";
        EXPECT_EQ(history.UndoCount(), 0u);

        c.edit();
        EXPECT_EQ(history.UndoCount(), 1u) << "one edit, one step";
        const std::string edited = Save();
        // Without a visible difference the undo check below would pass even for an edit that did
        // nothing.
        EXPECT_NE(edited, original);

        view->OnUndoClicked();
        EXPECT_EQ(Save(), original);
        // The saved text covers only the data; this covers what the grid items show after the same
        // undo.
        ExpectItemsShowTheirCells("undone");
        EXPECT_EQ(history.UndoCount(), 0u);
        EXPECT_EQ(history.RedoCount(), 1u);
        view->OnUndoClicked(); // nothing left: changes nothing
        EXPECT_EQ(Save(), original);

        view->OnRedoClicked();
        EXPECT_EQ(Save(), edited);
        ExpectItemsShowTheirCells("redone");
        view->OnRedoClicked();
        EXPECT_EQ(Save(), edited);

        // A redone step has to be undoable again, so redo must put it back on the undo side.
        view->OnUndoClicked();
        EXPECT_EQ(Save(), original);
    }
}

TEST_F(MapEditorUndoTest, TheHistoryKeepsAtMostItsLimitAndANewEditDropsTheRedoSide) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    Map::MapEditHistory& history = Map::MapEditHistory::Instance();
    view->OnLandClicked();
    const int clicks = static_cast<int>(Map::MapEditHistory::kLimit) + 5;
    ASSERT_GE(Map::MapEditHistory::kLimit, 100u);
    for (int i = 1; i <= clicks; ++i) {
        // Odd clicks paint 2 and even ones 1, so each click changes the cell and makes a step of
        // its own.
        view->OnLandSelect(i % 2 + 1);
        ClickCell(1, 1);
    }
    EXPECT_EQ(history.UndoCount(), Map::MapEditHistory::kLimit);
    // The three undos beyond the limit find nothing left and must not raise the redo count past
    // the limit.
    for (size_t i = 0; i < Map::MapEditHistory::kLimit + 3; ++i)
        view->OnUndoClicked();
    EXPECT_EQ(history.UndoCount(), 0u);
    EXPECT_EQ(history.RedoCount(), Map::MapEditHistory::kLimit);
    // Back to the value after the five steps that fell off.
    EXPECT_EQ(Cell(1, 1).Land, 5 % 2 + 1);

    view->OnRedoClicked();
    EXPECT_EQ(Cell(1, 1).Land, 6 % 2 + 1);
    view->OnLandSelect(5);
    // The edit is on another cell, so 1_1 can tell whether a dropped step is still replayed: it
    // stays at 1, while redoing click 7 would make it 2.
    ClickCell(2, 0);
    EXPECT_EQ(history.RedoCount(), 0u);
    view->OnRedoClicked();
    EXPECT_EQ(Cell(1, 1).Land, 6 % 2 + 1);
    // Painting a cell with the value it has is no step.
    const size_t steps = history.UndoCount();
    ClickCell(2, 0);
    EXPECT_EQ(history.UndoCount(), steps);

    // Another map starts with an empty history.
    CreateMap(WritePicture(dir / "other.png", 300, 150));
    EXPECT_EQ(history.UndoCount(), 0u);
    EXPECT_EQ(history.RedoCount(), 0u);
}

TEST_F(MapEditorUndoTest, KeysTypedIntoOneFieldOfOneCellAreOneStep) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    Map::MapEditHistory& history = Map::MapEditHistory::Instance();
    view->OnFiexedPointClicked();
    ClickCell(2, 1);
    // Each SetValue acts as one more key typed. The three share a field and a cell and merge into
    // one step.
    for (const char* typed : {"1", "10", "100"})
        FixedPoints()->idInput->SetValue(typed);
    for (const char* typed : {"g", "ga"})
        FixedPoints()->extraInput->SetValue(typed);
    ClickCell(3, 1);
    FixedPoints()->idInput->SetValue("5");
    EXPECT_EQ(history.UndoCount(), 3u) << "the id of 2_1, the text of 2_1, the id of 3_1";

    view->OnUndoClicked();
    EXPECT_EQ(Cell(3, 1).TouchId, 0);
    view->OnUndoClicked();
    EXPECT_EQ(Cell(2, 1).Extra, "");
    EXPECT_EQ(Cell(2, 1).TouchId, 100);
    view->OnUndoClicked();
    // The merged step goes back to the value before the first key, 0, and not to 10.
    EXPECT_EQ(Cell(2, 1).TouchId, 0);
    EXPECT_EQ(history.UndoCount(), 0u);
    // Typing after an undo starts a new step.
    view->OnRedoClicked();
    // The last cell chosen was 3_1, so 2_1 has to be chosen again before its id is typed.
    ClickCell(2, 1);
    FixedPoints()->idInput->SetValue("1002");
    EXPECT_EQ(history.UndoCount(), 2u);
    view->OnUndoClicked();
    // Had the new typing merged into the redone step, this undo would have gone back to 0 instead
    // of 100.
    EXPECT_EQ(Cell(2, 1).TouchId, 100);
    EXPECT_EQ(FixedPoints()->idInput->Value(), "100") << "the panel shows the undone value";
}

TEST_F(MapEditorUndoTest, TheButtonsUndoAndRedo) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    EXPECT_EQ(view->undoButton->GetComponentInChildren<engine::UILabel>()->Text(), "撤销");
    EXPECT_EQ(view->redoButton->GetComponentInChildren<engine::UILabel>()->Text(), "重做");
    view->OnRegionClicked();
    view->OnRegionSelect(2);
    ClickCell(1, 0);
    // The buttons are pressed through the UI camera here, while the other tests call the handlers
    // directly.
    ClickObject(view->undoButton.Get());
    EXPECT_EQ(Cell(1, 0).Region, 0);
    ClickObject(view->redoButton.Get());
    EXPECT_EQ(Cell(1, 0).Region, 2);
}

} // namespace
