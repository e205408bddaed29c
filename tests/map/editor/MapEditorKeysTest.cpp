// The editor's keys, headless on the real scene through the UI camera's key events:
// save / open / new with Ctrl, zoom at the pointer, arrows, the tool digits, Space held
// to pan, and keys that belong to a field being typed in.
#include "MapEditorTestSupport.h"

#include "map/LayerType.h"
#include "map/MapFile.h"
#include "map/editor/MapEditHistory.h"
#include "map/editor/SavePop.h"

#include "engine/gfx/InputEvent.h"

#include <fmt/format.h>

using namespace maptest;

namespace {

class MapEditorKeysTest : public MapEditorFixture {
protected:
    void SetUp() override {
        MapEditorFixture::SetUp();
        CreateMap(WritePicture(dir / "bg.png", 3000, 2000));
    }
    void Key(engine::InputKey key, bool ctrl = false, bool up = false) {
        engine::InputEvent e;
        e.type = up ? engine::InputEvent::Type::KeyUp : engine::InputEvent::Type::KeyDown;
        e.key = key;
        e.ctrl = ctrl;
        scene.ui.uiCamera->ProcessEvent(e);
    }
    void Press(engine::InputKey key, bool ctrl = false) {
        Key(key, ctrl);
        Step();
        Key(key, ctrl, true);
    }
    // The picture's pixel under a screen point.
    engine::Vector2 PixelAt(engine::Vector2 screen) const { return view->PixelPointOfScreen(screen); }
    engine::Vector2 ContentAt() const {
        const engine::Vector3 p = view->posScaleContent->transform()->LocalPosition();
        return {p.x, p.y};
    }
};

TEST_F(MapEditorKeysTest, TheDigitsPickTheToolsAndCtrlKeysSaveOpenAndNew) {
    const std::pair<engine::InputKey, int> tools[] = {{engine::InputKey::Digit2, Map::LayerType::Region},
                                                      {engine::InputKey::Digit1, Map::LayerType::Land},
                                                      {engine::InputKey::Digit3, Map::LayerType::FixedPoint},
                                                      {engine::InputKey::Digit4, Map::LayerType::Area},
                                                      {engine::InputKey::Digit5, Map::LayerType::Treasure}};
    for (const auto& [key, tool] : tools) {
        Press(key);
        EXPECT_EQ(view->ActiveTool(), tool);
    }
    // Ctrl+S: the id popup for a new map; then, under its id, straight into the file.
    Press(engine::InputKey::S, true);
    ASSERT_TRUE(scene.savePop->gameObject()->ActiveSelf());
    scene.savePop->mainLevelInput->SetValue("8");
    ASSERT_TRUE(scene.savePop->OnSureClicked());
    Step();
    const std::string file = dir.path() + "/Map/8.json";
    Press(engine::InputKey::Digit2);
    view->OnRegionSelect(6);
    ClickCell(3, 1);
    Press(engine::InputKey::S, true);
    EXPECT_FALSE(scene.savePop->gameObject()->ActiveSelf());
    EXPECT_EQ(Map::MapFile::Read(file).GridDataDictionary->Find("3_1")->Region, 6);
    EXPECT_FALSE(view->HasUnsavedChanges());
    // Ctrl+O asks the chooser; Ctrl+N opens the create popup.
    dialogs->Requests.clear();
    dialogs->Answers = {""};
    Press(engine::InputKey::O, true);
    ASSERT_EQ(dialogs->Requests.size(), 1u);
    EXPECT_EQ(dialogs->Requests[0].filterName, "json");
    Press(engine::InputKey::N, true);
    EXPECT_TRUE(scene.createPop->gameObject()->ActiveSelf());
    // Typing into a field: the digit is the text's, the tool stays.
    Press(engine::InputKey::Digit1);
    scene.manager->CloseUI<Map::CreatePop>();
    Press(engine::InputKey::Digit2);
    engine::UICamera::SetSelectedObject(scene.createPop->widthInput->gameObject());
    Press(engine::InputKey::Digit4);
    EXPECT_EQ(view->ActiveTool(), Map::LayerType::Region);
    engine::UICamera::SetSelectedObject(nullptr);
}

TEST_F(MapEditorKeysTest, TheArrowsScrollAndPlusAndMinusZoomAtThePointer) {
    struct Arrow {
        engine::InputKey key;
        engine::Vector2 moves; // of the picture on the screen
    };
    // The map shows the bottom-left of its picture: right and up first.
    const Arrow arrows[] = {{engine::InputKey::Right, {-64, 0}},
                            {engine::InputKey::Left, {64, 0}},
                            {engine::InputKey::Up, {0, -64}},
                            {engine::InputKey::Down, {0, 64}}};
    for (const Arrow& a : arrows) {
        const engine::Vector2 at = ContentAt();
        Press(a.key);
        EXPECT_NEAR(ContentAt().x - at.x, a.moves.x, 0.5f) << static_cast<int>(a.key);
        EXPECT_NEAR(ContentAt().y - at.y, a.moves.y, 0.5f) << static_cast<int>(a.key);
    }
    // Away from the picture's edges, so the bars reach wherever the zoom needs them.
    for (int i = 0; i < 3; ++i) {
        Press(engine::InputKey::Right);
        Press(engine::InputKey::Up);
    }
    const engine::Vector2 pointer = ScreenOfCell(20, 0);
    scene.ui.uiCamera->InjectMouseMove(pointer);
    Step();
    const engine::Vector2 before = PixelAt(pointer);
    const std::pair<engine::InputKey, float> zooms[] = {
        {engine::InputKey::Plus, 1.1f}, {engine::InputKey::Minus, 1.0f}, {engine::InputKey::Minus, 0.9f}};
    for (const auto& [key, scale] : zooms) {
        Press(key);
        EXPECT_NEAR(view->bgTextureScale, scale, 1e-5f);
        EXPECT_NEAR(PixelAt(pointer).x, before.x, 1.0f) << scale;
        EXPECT_NEAR(PixelAt(pointer).y, before.y, 1.0f) << scale;
    }
}

TEST_F(MapEditorKeysTest, ADragWithSpaceHeldPansAndPaintsNothing) {
    view->OnRegionClicked();
    view->OnRegionSelect(2);
    const engine::Vector2 from = ScreenOfCell(20, 0);
    const engine::Vector2 at = ContentAt();
    Key(engine::InputKey::Space);
    Step();
    scene.ui.uiCamera->InjectMouseDown(from);
    Step();
    for (int i = 1; i <= 4; ++i) {
        scene.ui.uiCamera->InjectMouseMove(from + engine::Vector2{-30.0f * i, -20.0f * i});
        Step();
    }
    scene.ui.uiCamera->InjectMouseUp(from + engine::Vector2{-120, -80});
    Key(engine::InputKey::Space, false, true);
    Step();
    EXPECT_NEAR(ContentAt().x - at.x, -120, 0.5f);
    EXPECT_NEAR(ContentAt().y - at.y, -80, 0.5f);
    for (const auto& [key, cell] : *Map::MapDataManager::Instance().GridDataDictionary)
        EXPECT_EQ(cell.Region, 0) << key;
    EXPECT_EQ(Map::MapEditHistory::Instance().UndoCount(), 0u);
    // Without Space the same drag paints again.
    DragCells({{20, 0}, {21, 0}});
    EXPECT_EQ(Cell(21, 0).Region, 2);
}

} // namespace

namespace {

// The status bar: the cell under the pointer with its value on every layer, the zoom, the
// map's size and its file with the unsaved mark, as the frame after each change shows it.
TEST_F(MapEditorKeysTest, TheStatusBarShowsTheCellUnderThePointerZoomSizeAndFile) {
    const std::string size =
        fmt::format("3000×2000 像素，{} 格", Map::MapDataManager::Instance().GridDataDictionary->size());
    auto status = [&] { return view->statusLabel->Text(); };
    scene.ui.uiCamera->InjectMouseMove({5, 5}); // off the map: no cell
    Step();
    EXPECT_EQ(status(), "格 —  |  缩放 100%  |  " + size + "  |  新地图（未保存）");
    view->OnRegionClicked();
    view->OnRegionSelect(4);
    ClickCell(3, 1);
    view->OnLandClicked();
    view->OnLandSelect(2);
    ClickCell(3, 1);
    scene.ui.uiCamera->InjectMouseMove(ScreenOfCell(3, 1));
    Step();
    EXPECT_EQ(status(), "格 3,1  地形 2  区域 4  定点 0  面积 0  宝藏 0  |  缩放 100%  |  " + size +
                            "  |  新地图（未保存） *");
    view->OnSavePopEnd({6, 0});
    Press(engine::InputKey::Plus);
    EXPECT_EQ(status(),
              "格 3,1  地形 2  区域 4  定点 0  面积 0  宝藏 0  |  缩放 110%  |  " + size + "  |  6.json");
    view->OnUndoClicked();
    scene.ui.uiCamera->InjectMouseMove(ScreenOfCell(4, 1));
    Step();
    EXPECT_EQ(status(),
              "格 4,1  地形 0  区域 0  定点 0  面积 0  宝藏 0  |  缩放 110%  |  " + size + "  |  6.json *");
    // Off the map: no cell.
    scene.ui.uiCamera->InjectMouseMove({5, 5});
    Step();
    EXPECT_EQ(status().rfind("格 —  |", 0), 0u) << status();
}

} // namespace
