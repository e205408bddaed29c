// The map editor's view on the real scene, headless: coordinates, zoom, the grid and its
// pooled items, the create/open/save flows with their refusals, and painting by press
// and drag through the UI camera.
#include "MapEditorTestSupport.h"

#include "map/MapFile.h"
#include "map/editor/AddWallPop.h"
#include "map/editor/CreatePop.h"
#include "map/editor/MapEditorArt.h"
#include "map/editor/SavePop.h"

#include "engine/gfx/Texture2D.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <tuple>

using namespace maptest;
using engine::Vector2;

namespace {

class MapEditorViewTest : public MapEditorFixture {};

// Three systems meet here: centre points in pixels, world points along the two slanted axes of the
// diamonds, and grid points in upright columns. With cells of 60 x 30, one world step in x moves
// the centre by (30, 15) and one in y by (-30, 15).
TEST_F(MapEditorViewTest, ConversionsBetweenPixelWorldCentreAndGridPoints) {
    Map::MapDataManager::Instance().SetGridWidth(60);
    Map::MapDataManager::Instance().SetGridHeight(30);
    struct Case {
        Vector2 centre, world, grid;
    };
    // The centre of world point (x, y) is (30 * (x - y), 15 * (x + y)): (1, -1) gives (60, 0). The
    // grid column is the centre's x over 30, and the row its y over 30 rounded down: (30, -15) is
    // column 1, row -1, and (90, 45) is column 3, row 1.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {0, 0}},   {{30, 15}, {1, 0}, {1, 0}},   {{30, -15}, {0, -1}, {1, -1}},
        {{0, 30}, {1, 1}, {0, 1}},  {{-30, 15}, {0, 1}, {-1, 0}}, {{60, 0}, {1, -1}, {2, 0}},
        {{90, 45}, {3, 0}, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.centre.x << "," << c.centre.y);
        EXPECT_EQ(view->getWorldPointByPixel(c.centre), c.world);
        EXPECT_EQ(view->getWordPointByCenterPoint(c.centre), c.world);
        EXPECT_EQ(view->getCenterPointByWordPoint(c.world), c.centre);
        EXPECT_EQ(view->getGridPointByCenterPoint(c.centre), c.grid);
    }
    // Odd columns sit half a cell up.
    EXPECT_EQ(view->getCenterPointByGridPoint({1, 0}), Vector2(30, 15));
    // An even column has no shift: 2 * 30 = 60 and 3 * 30 = 90.
    EXPECT_EQ(view->getCenterPointByGridPoint({2, 3}), Vector2(60, 90));
    // Every pixel of a cell's diamond (its edges aside) belongs to that cell.
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y) {
            const Vector2 c = view->getCenterPointByWordPoint({static_cast<float>(x), static_cast<float>(y)});
            for (float dx = -28; dx <= 28; dx += 4)
                for (float dy = -13; dy <= 13; dy += 2) {
                    // A point lies inside the diamond while |dx| / 30 + |dy| / 15 is below 1.
                    // Stopping at 0.95 keeps off the edges, where rounding could give the pixel to
                    // a neighbour: offset (16, 5) sums to 0.87 and is tested, (28, 1) sums to 1
                    // and is skipped.
                    if (std::abs(dx) / 30 + std::abs(dy) / 15 >= 0.95f)
                        continue;
                    ASSERT_EQ(view->getWorldPointByPixel({c.x + dx, c.y + dy}),
                              Vector2(static_cast<float>(x), static_cast<float>(y)))
                        << "pixel offset " << dx << "," << dy << " of cell " << x << "," << y;
                }
        }
    // One centre point gives all three lines of the text: world, centre and grid.
    EXPECT_EQ(view->PositionText({30, -15}), "世界位置：0,-1\n中心位置：30,-15\n方格位置：1,-1");
}

// The cells met by dense samples along a line, in the order met.
std::vector<Vector2> SampledCells(const Map::MapEditorView& view, Vector2 from, Vector2 to) {
    std::vector<Vector2> cells;
    // The longest line tested is about 1712 pixels, so the samples lie less than 0.09 pixel apart.
    // A cell the line cuts for a shorter stretch than that could be missed, which is why lines
    // through corners are checked separately.
    const int steps = 20000;
    for (int k = 0; k <= steps; ++k) {
        const float t = static_cast<float>(k) / steps;
        const Vector2 cell =
            view.getWorldPointByPixel({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        // Only a repeat of the last cell is dropped, which keeps the cells in the order the line
        // meets them.
        if (cells.empty() || !(cells.back() == cell))
            cells.push_back(cell);
    }
    return cells;
}

TEST_F(MapEditorViewTest, ALineCrossesEveryCellOnItsPathSideBySide) {
    Map::MapDataManager::Instance().SetGridWidth(60);
    Map::MapDataManager::Instance().SetGridHeight(30);
    // Along the x axis from centre to centre.
    EXPECT_EQ(view->CellsOnSegment({0, 0}, {90, 45}), (std::vector<Vector2>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    // Both ends lie in the same cell, so the chain is that one cell and not an empty list.
    EXPECT_EQ(view->CellsOnSegment({5, 3}, {7, 2}), (std::vector<Vector2>{{0, 0}}));
    // Through two cell corners: one of the two cells beside each corner joins the chain.
    const std::vector<Vector2> level = view->CellsOnSegment({0, 0}, {120, 0});
    // The line runs through the centres of 0_0, 1_-1 and 2_-2 and crosses the corners at x = 30
    // and x = 90. Three cells plus one joining cell per corner make 5. Which side the joining cell
    // is on is left open, so only elements 0, 2 and 4 are checked.
    ASSERT_EQ(level.size(), 5u);
    EXPECT_EQ(level.front(), Vector2(0, 0));
    EXPECT_EQ(level[2], Vector2(1, -1));
    EXPECT_EQ(level.back(), Vector2(2, -2));
    // Lines in general position: exactly the cells dense samples meet, each sharing a side
    // with the one before.
    const std::pair<Vector2, Vector2> lines[] = {
        {{13.7f, 401.2f}, {611.3f, 17.9f}},
        {{880.1f, 20.4f}, {3.3f, 590.6f}},
        {{-40.5f, -12.25f}, {1500.2f, 733.1f}},
        {{200.3f, 300.7f}, {201.9f, -250.4f}},
    };
    for (const auto& [from, to] : lines) {
        SCOPED_TRACE(testing::Message() << from.x << "," << from.y << " to " << to.x << "," << to.y);
        const std::vector<Vector2> cells = view->CellsOnSegment(from, to);
        // The samples use the pixel conversion checked in the test above, so they are a reference
        // that does not depend on how CellsOnSegment walks the line.
        EXPECT_EQ(cells, SampledCells(*view, from, to));
        // Neighbours in the chain must differ by one step on one axis. A diagonal jump would sum
        // to 2 and leave a gap in a painted stroke.
        for (size_t i = 1; i < cells.size(); ++i)
            ASSERT_EQ(std::abs(cells[i].x - cells[i - 1].x) + std::abs(cells[i].y - cells[i - 1].y), 1.0f)
                << i;
    }
}

TEST_F(MapEditorViewTest, ZoomStopsAtItsBoundsAndScrollBarsMoveThePicture) {
    CreateMap(WritePicture(dir / "bg.png", 1920, 1080));
    int narrowSteps = 0;
    for (int i = 0; i < 12; ++i) {
        const float before = view->bgTextureScale;
        view->OnNarrowClicked();
        // The comparison counts as 1 or 0, so this counts the clicks that changed the scale and
        // leaves out those made at the bound.
        narrowSteps += view->bgTextureScale != before;
    }
    // From 1 down to 0.2 in steps of 0.1 is 8 steps; the other 4 clicks must do nothing.
    EXPECT_EQ(narrowSteps, 8);
    EXPECT_NEAR(view->bgTextureScale, 0.2f, 1e-5f);
    EXPECT_NEAR(view->posScaleContent->transform()->LocalScale().x, 0.2f, 1e-5f);
    // Set back by hand so that the enlarging clicks are counted from 1 too: 10 steps reach 2.0 and
    // 4 of the 14 do nothing.
    view->bgTextureScale = 1;
    int enlargeSteps = 0;
    for (int i = 0; i < 14; ++i) {
        const float before = view->bgTextureScale;
        view->OnEnlargeClicked();
        enlargeSteps += view->bgTextureScale != before;
    }
    EXPECT_EQ(enlargeSteps, 10);
    EXPECT_NEAR(view->bgTextureScale, 2.0f, 1e-5f);

    // At scale 2 the picture is 3840 x 2160; the bars pick which part the viewport shows.
    const float vw = static_cast<float>(view->mapContent->Width()),
                vh = static_cast<float>(view->mapContent->Height());
    const float s = view->bgTextureScale;
    // With the horizontal bar at 1 and the vertical one at 0, the offset on both axes is the
    // viewport size less the scaled picture size. A viewport 1000 wide would give 1000 - 3840 =
    // -2840.
    view->horizontalScrollBar->SetValue(1);
    view->verticalScrollBar->SetValue(0);
    const engine::Vector3 at = view->posScaleContent->transform()->LocalPosition();
    EXPECT_NEAR(at.x, vw - s * 1920, 0.01f);
    EXPECT_NEAR(at.y, vh - s * 1080, 0.01f);
    // The wheel over the map zooms too.
    {
        const auto corners = view->mapContent->WorldCorners();
        // The middle of the map area is the mean of two opposite corners. The mouse has to be
        // moved there before the scroll, since the wheel acts on what lies under the pointer.
        const engine::Vector3 mid = scene.ui.camera->WorldToScreenPoint((corners[0] + corners[2]) * 0.5f);
        scene.ui.uiCamera->InjectMouseMove({mid.x, mid.y});
    }
    scene.ui.uiCamera->InjectScroll(-1);
    Step();
    // One notch down takes one step off the scale, from 2.0 to 1.9.
    EXPECT_NEAR(view->bgTextureScale, s - 0.1f, 1e-5f);
}

TEST_F(MapEditorViewTest, InitMapLaysCellsOverThePictureAndTakesItemsFromThePools) {
    // Taken before the map is made, so the comparison further down covers the whole layout of 2546
    // cells.
    const size_t widgetsBefore = engine::UIWidget::All().size();
    CreateMap(WritePicture(dir / "bg.png", 1920, 1080));
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    EXPECT_EQ(state.GridWidth(), 60);
    EXPECT_EQ(state.GridHeight(), 30);
    // The picture holds 1920 / 60 = 32 whole cells across and 1080 / 30 = 36 down. 2 * 32 + 3 = 67
    // columns and 36 + 2 = 38 rows cover it, edges included, which makes 67 * 38 = 2546.
    EXPECT_EQ(state.GridDataDictionary->size(), 2546u); // 67 columns x 38 rows
    // Column by column, each from row 0 upward: the first column's cells, then the second's.
    auto it = state.GridDataDictionary->begin();
    EXPECT_EQ(it->first, "0_0");
    // The second cell is one row up in the first column. Its centre is (0, 30), which is world
    // point 1_1, so the keys do not count up along one axis.
    EXPECT_EQ((++it)->first, "1_1");
    EXPECT_EQ(view->bgTexture->Width(), 1920);
    EXPECT_EQ(view->bgTexture->Height(), 1080);
    EXPECT_EQ(view->RegionItemDic.size(), 0u);
    EXPECT_TRUE(view->saveButton->ActiveSelf());
    // Laying out fills only the cell data. With nothing painted, both pools are still full.
    EXPECT_EQ(view->PoolDic["land"].size(), 4000u);
    EXPECT_EQ(view->PoolDic["region"].size(), 500u);
    EXPECT_EQ(engine::UIWidget::All().size(), widgetsBefore) << "laying out made widgets";

    // Painted cells get their items from the pools: no new widget is made.
    view->OnRegionClicked(); // the panel makes its palette rows
    // Counted again because opening the panel made widgets of its own, which must not be put down
    // to painting.
    const size_t widgetsWithPanel = engine::UIWidget::All().size();
    view->OnRegionSelect(3);
    DragCells({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    EXPECT_EQ(engine::UIWidget::All().size(), widgetsWithPanel) << "painting made widgets";
    // Four cells were painted, so four of the 500 items have left the pool.
    EXPECT_EQ(view->PoolDic["region"].size(), 496u);

    // A picture narrower and lower than one cell still gets 3 columns and 2 rows.
    CreateMap(WritePicture(dir / "tiny.png", 30, 10));
    // No whole cell fits in 30 x 10, so only the extra columns and rows remain: 3 * 2 = 6.
    EXPECT_EQ(state.GridDataDictionary->size(), 6u);
    EXPECT_EQ(view->PoolDic["region"].size(), 500u) << "the old map's items went back to their pool";
}

TEST_F(MapEditorViewTest, CreatePopRefusesWidthsOutsideTheRulesAndMissingPictures) {
    const std::string picture = WritePicture(dir / "bg.png", 200, 100);
    struct Case {
        std::string width;
        std::string picture;
        bool created;
        std::string toast;
    };
    const std::string widthMessage = "方块的宽度不得小于40且不得大于200";
    // Both bounds are allowed, so 40 and 200 pass while 39 and 201 do not. An empty width gets the
    // width message, but "6a" closes nothing and shows nothing. Width 500 with a missing picture
    // names the picture, so the picture is checked before the range.
    const Case cases[] = {
        {"40", picture, true, ""},
        {"200", picture, true, ""},
        {"61", picture, true, ""},
        {"39", picture, false, widthMessage},
        {"201", picture, false, widthMessage},
        {"", picture, false, widthMessage},
        {"6a", picture, false, ""}, // not a number: nothing happens
        {"60", "", false, "未选择背景图"},
        {"60", dir / "gone.png", false, "未选择背景图"},
        {"500", dir / "gone.png", false, "未选择背景图"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width \"" + c.width + "\" picture " + c.picture);
        // A toast left from the case before would be read as this one's, above all where no toast
        // is expected.
        scene.manager->CloseUI<Map::Toast>();
        view->OnCreateClicked();
        ASSERT_TRUE(scene.createPop->gameObject()->ActiveSelf());
        // The popup starts from 60 each time it opens, so the width typed in the last case does
        // not stay.
        EXPECT_EQ(scene.createPop->widthInput->Value(), "60");
        scene.createPop->bgFilePath = c.picture;
        scene.createPop->widthInput->SetValue(c.width);
        EXPECT_EQ(scene.createPop->OnSureClicked(), c.created);
        // A refusal leaves the popup open for the user to correct the entry; only success closes
        // it.
        EXPECT_EQ(scene.createPop->gameObject()->ActiveSelf(), !c.created);
        EXPECT_EQ(ToastText(), c.toast);
        if (c.created) {
            Step();
            const int w = std::stoi(c.width);
            EXPECT_EQ(Map::MapDataManager::Instance().GridWidth(), w);
            // The height is half the width in whole numbers, so width 61 gives 30.
            EXPECT_EQ(Map::MapDataManager::Instance().GridHeight(), w / 2);
        }
        // A refused case leaves the popup open, and the next case has to start by opening it
        // afresh.
        scene.manager->CloseUI<Map::CreatePop>();
    }
    // The cases set the path directly, so no file chooser may have been asked for so far.
    EXPECT_EQ(dialogs->Requests.size(), 0u);
    // The chooser is asked for png and jpg pictures, starting in the persistent data.
    dialogs->Answers.push_back("");
    view->OnCreateClicked();
    scene.createPop->OnBgSelectClicked();
    ASSERT_EQ(dialogs->Requests.size(), 1u);
    EXPECT_EQ(dialogs->Requests[0].title, "选择地图");
    EXPECT_EQ(dialogs->Requests[0].initialDir, dir.path());
    EXPECT_EQ(dialogs->Requests[0].patterns, (std::vector<std::string>{"*.png", "*.jpg"}));
    // The doubled backslash makes this a backslash followed by the digit 0 in the log text, not a
    // null character.
    EXPECT_TRUE(log->Contains("png_jpg\\0;*.png;*.jpg"));
    EXPECT_EQ(scene.createPop->bgFilePath, "");
}

TEST_F(MapEditorViewTest, PicturesThatCannotBeUsedAreRefusedAndTheMapStays) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    view->OnRegionClicked();
    view->OnRegionSelect(2);
    ClickCell(1, 0);
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    // Kept to see later that the same dictionary is still in place. Since this shares the
    // dictionary instead of copying its cells, the value of a cell is checked separately.
    const auto cellsBefore = state.GridDataDictionary;
    // A PNG header claiming a size, without pixels: the size is read before any decoding.
    auto header = [&](const std::string& name, uint32_t w, uint32_t h) {
        // The 8-byte signature that PNG files start with, so the file gets past the check on its
        // type and is judged by its size.
        std::string bytes = "\x89PNG\r\n\x1a\n";
        // The length is passed because the text starts with null bytes, at which a plain string
        // literal would end. 0x0d is the length of the IHDR data: 4 + 4 bytes for the size and the
        // 5 added after the loop, 13 in all.
        bytes += std::string("\0\0\0\x0dIHDR", 8);
        // Width and height are stored with the highest byte first: 16385 is 0x4001 and becomes 00
        // 00 40 01.
        for (uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += static_cast<char>((v >> shift) & 0xff);
        bytes += std::string("\x08\x06\0\0\0", 5);
        // These four bytes fill the checksum field of the chunk; no image data follows.
        bytes += std::string("\0\0\0\0", 4);
        return WriteText(dir / name, bytes);
    };
    struct Case {
        std::string path;
        std::string toastStart;
    };
    // 16385 x 10 is refused for its size although it has only 163,850 pixels, far fewer than the
    // 1920 x 1080 pictures that other tests load. For the 0 x 0 picture only the file name in the
    // message is fixed, not the reason.
    const Case cases[] = {
        {WriteText(dir / "text.png", "not a picture"),
         "背景图 " + (dir / "text.png") + " 不是 PNG 或 JPG 图片"},
        {header("huge.png", 16385, 10), "背景图 " + (dir / "huge.png") + " 的大小 16385×10 不可用"},
        {header("zero.png", 0, 0), "背景图 " + (dir / "zero.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        scene.manager->CloseUI<Map::Toast>();
        view->OnCreateClicked();
        scene.createPop->bgFilePath = c.path;
        EXPECT_FALSE(scene.createPop->OnSureClicked());
        EXPECT_TRUE(ToastText().starts_with(c.toastStart)) << ToastText();
        scene.manager->CloseUI<Map::CreatePop>();
        // The refusal has to come before the old map is taken down: its cell size, its dictionary,
        // the painted cell and its item all have to be there still.
        EXPECT_EQ(state.GridWidth(), 60);
        EXPECT_EQ(state.GridDataDictionary, cellsBefore);
        EXPECT_EQ(Cell(1, 0).Region, 2);
        EXPECT_EQ(view->RegionItemDic.size(), 1u);
    }
}

TEST_F(MapEditorViewTest, SaveAsksForAnIdOnceThenWritesAtOnceAndOpenReadsItBack) {
    CreateMap(WritePicture(dir / "forest.png", 600, 300));
    view->OnRegionClicked();
    view->OnRegionSelect(3);
    DragCells({{0, 0}, {1, 0}, {2, 0}});
    view->OnLandClicked();
    view->OnLandSelect(2);
    ClickCell(1, 1);

    view->OnSaveClicked();
    // A new map has no id yet, shown as -1, so the first save has to ask. Confirming the -1
    // unchanged is refused.
    ASSERT_TRUE(scene.savePop->gameObject()->ActiveSelf());
    EXPECT_EQ(scene.savePop->mainLevelInput->Value(), "-1");
    EXPECT_FALSE(scene.savePop->OnSureClicked());
    EXPECT_EQ(ToastText(), "请输入地图ID");
    scene.savePop->mainLevelInput->SetValue("12");
    scene.savePop->secondLevelInput->SetValue("x");
    EXPECT_FALSE(scene.savePop->OnSureClicked()) << "a second id that is not a number keeps the popup";
    scene.savePop->secondLevelInput->SetValue("7");
    EXPECT_TRUE(scene.savePop->OnSureClicked());
    EXPECT_EQ(ToastText(), "保存成功！");
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    EXPECT_EQ(state.MainLevel, 12);
    // The second id is kept in the state only: the files are named after the first one alone,
    // 12.json and 12.png.
    EXPECT_EQ(state.SecondLevel, 7);
    const std::string json = state.MapDictionary + "12.json";
    ASSERT_TRUE(std::filesystem::exists(state.MapDictionary + "12.png"));
    const std::string saved = ReadText(json);
    // A cell is six parts joined by "_": region first, terrain second, and the cell's coordinates
    // last. So "_2___1_1" is terrain 2 at 1_1 without a region. Cells are written in dictionary
    // order, column by column, which puts 1_1 ahead of 1_0.
    EXPECT_TRUE(
        saved.starts_with("{\"GridWidth\":60,\"GridHeight\":30,\"GridDataList\":[\"3____0_0\",\"_2___1_1\""));
    for (const char* cell : {"\"3____0_0\"", "\"3____1_0\"", "\"3____2_0\"", "\"_2___1_1\""})
        EXPECT_NE(saved.find(cell), std::string::npos) << cell;

    // The second save writes at once.
    view->OnSaveClicked();
    // The id is known from the first save, so the popup stays closed and the existing file is
    // written over, with a note in the log.
    EXPECT_FALSE(scene.savePop->gameObject()->ActiveSelf());
    EXPECT_TRUE(log->Contains("存在 " + state.MapDictionary + "， 12.json ！"));

    // Another map, then the saved one again: cells, items and ids come back.
    CreateMap(WritePicture(dir / "other.png", 300, 300));
    // A new map drops the id; otherwise the next save would write over map 12 without asking.
    EXPECT_EQ(state.MainLevel, -1);
    // A value that differs from the saved 7 shows whether opening touches the second id.
    state.SecondLevel = 9;
    dialogs->Answers.push_back(json);
    view->OnOpenClicked();
    EXPECT_EQ(dialogs->Requests.back().initialDir, state.MapDictionary);
    EXPECT_EQ(dialogs->Requests.back().patterns, std::vector<std::string>{"*.json"});
    EXPECT_EQ(state.MainLevel, 12);
    EXPECT_EQ(state.SecondLevel, 9) << "opening keeps the second id";
    // The opened map uses the picture copied next to its JSON and no longer the forest.png it was
    // made from.
    EXPECT_EQ(state.BgFilePath, state.MapDictionary + "12.png");
    EXPECT_EQ(Cell(2, 0).Region, 3);
    EXPECT_EQ(Cell(1, 1).Land, 2);
    // Items are made for painted cells only: three with a region and one with terrain.
    EXPECT_EQ(view->RegionItemDic.size(), 3u);
    EXPECT_EQ(view->LandItemDic.size(), 1u);
    EXPECT_EQ(view->RegionItemDic["1_0"]->GetComponentInChildren<engine::UILabel>()->Text(), "3");
    EXPECT_TRUE(log->Contains("关卡名:12"));

    // Cancelling the chooser changes nothing.
    view->OnOpenClicked();
    EXPECT_EQ(state.MainLevel, 12);
}

// Sets an environment variable for the scope; unset when value is null.
class ScopedEnv {
public:
    // The old value is copied into a string at once, because the pointer from getenv may stop
    // being valid when the environment changes. m_old stays empty if the variable was not set,
    // which is not the same as being set to an empty text.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts the old value back, or removes the variable if it was not set before. It runs when the
    // scope is left early too, for instance by a failed ASSERT, so later tests see the environment
    // as it was.
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

TEST_F(MapEditorViewTest, AFolderTheDesktopCannotShowIsNamedInAToast) {
    const std::string folder = Map::MapDataManager::Instance().MapDictionary;
    {
        // No opener at all.
        std::filesystem::create_directories(dir / "emptybin");
        // With only an empty folder on the path, no opener can be found. The inner braces end this
        // before the second half, which needs the real path again.
        ScopedEnv path("PATH", (dir / "emptybin").c_str());
        view->OnOpenFileClicked();
        Step();
        EXPECT_EQ(ToastText(), folder + " 无法打开：xdg-open 未安装");
    }
    // The loop below waits for a toast text, so the one from the first half has to be gone.
    scene.manager->CloseUI<Map::Toast>();
    Step();
    // The desktop's opener without a display to show a file manager on: it gives up, and
    // the next frame after its exit says so.
    ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    view->OnOpenFileClicked();
    const std::string wanted = folder + " 无法打开：没有可用的文件管理器";
    // The opener is a real process; frames run until it has exited.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop ends at the expected toast or after ten seconds, so an opener that hangs cannot
    // hold up the test run. It uses the steady clock, which is not moved by changes to the system
    // time.
    while (ToastText() != wanted && std::chrono::steady_clock::now() < giveUp) {
        Step();
        std::this_thread::yield();
    }
    // No toast at all means the opener did not report a failure on this machine, so there is
    // nothing to check. Any other text still fails in the comparison below.
    if (ToastText().empty())
        GTEST_SKIP() << "xdg-open found a way to show the folder without a display";
    EXPECT_EQ(ToastText(), wanted);
}

TEST_F(MapEditorViewTest, MapFilesThatCannotBeOpenedAreShownAndChangeNothing) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    view->OnRegionClicked();
    view->OnRegionSelect(4);
    ClickCell(0, 0);
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    const auto cells = state.GridDataDictionary;
    const std::string mapDir = dir / "maps";
    std::filesystem::create_directories(mapDir);
    // These maps have their pictures, so their refusals have to come from the JSON or the file
    // name. Map 8 gets none on purpose, and for 9 there is not even a JSON file.
    WritePicture(mapDir + "/5.png", 120, 60);
    WritePicture(mapDir + "/6.png", 120, 60);
    WritePicture(mapDir + "/7.png", 120, 60);
    WritePicture(mapDir + "/forest.png", 120, 60);
    struct Case {
        std::string path;
        std::string toast;
    };
    // In order: JSON that breaks off, a cell with too few parts, a cell size of 0, a file name
    // that is not a number, a missing picture and a missing file. Where the text ends in a colon,
    // only the part up to the reason is checked here.
    const Case cases[] = {
        {WriteText(mapDir + "/5.json", "{\"GridWidth\":60,"), "地图文件 " + mapDir + "/5.json 无法打开："},
        {WriteText(mapDir + "/6.json", "{\"GridWidth\":60,\"GridHeight\":30,\"GridDataList\":[\"3__0\"]}"),
         "地图文件 " + mapDir + "/6.json 无法打开："},
        {WriteText(mapDir + "/7.json", "{\"GridWidth\":0,\"GridHeight\":0,\"GridDataList\":[]}"),
         "地图文件 " + mapDir + "/7.json 无法打开：方块大小 0×0 不可用"},
        {WriteText(mapDir + "/forest.json", "{\"GridWidth\":60,\"GridHeight\":30,\"GridDataList\":[]}"),
         "地图文件 " + mapDir + "/forest.json 无法打开：文件名不是地图ID"},
        {WriteText(mapDir + "/8.json", "{\"GridWidth\":60,\"GridHeight\":30,\"GridDataList\":[]}"),
         "地图文件 " + mapDir + "/8.json 无法打开：背景图 " + mapDir + "/8.png 无法读取：文件不存在"},
        {mapDir + "/9.json", "地图文件 " + mapDir + "/9.json 无法打开："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        scene.manager->CloseUI<Map::Toast>();
        EXPECT_FALSE(view->OpenMap(c.path));
        EXPECT_TRUE(ToastText().starts_with(c.toast)) << ToastText();
        // The id in the file name must not be taken over before the whole map has been accepted.
        // Otherwise the next save would write the old map over the refused file.
        EXPECT_EQ(state.MainLevel, -1);
        EXPECT_EQ(state.GridDataDictionary, cells);
        EXPECT_EQ(state.GridWidth(), 60);
        EXPECT_EQ(view->RegionItemDic.size(), 1u);
        // 600 is the width of the first map's picture; the refused maps have pictures 120 wide.
        EXPECT_EQ(view->bgTexture->Width(), 600);
    }
}

TEST_F(MapEditorViewTest, AFailedSaveKeepsThePreviousFileAndTheMapUnsaved) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    view->OnSavePopEnd({5, 0});
    const std::string json = state.MapDictionary + "5.json";
    const std::string before = ReadText(json);
    ASSERT_FALSE(before.empty());

    // A new map whose picture has gone cannot be saved over map 5: its picture copy fails
    // (5.png is there, so remove it too) and 5.json keeps the old map.
    CreateMap(WritePicture(dir / "second.png", 300, 150));
    // Both the source and the copy from the first save are removed, so the save can neither copy
    // the picture nor fall back on the one already there.
    std::filesystem::remove(dir / "second.png");
    std::filesystem::remove(state.MapDictionary + "5.png");
    scene.manager->CloseUI<Map::Toast>();
    view->OnSavePopEnd({5, 0});
    EXPECT_TRUE(ToastText().starts_with("保存失败：" + json + "：")) << ToastText();
    // The JSON must not be replaced until the picture is in place; a failure in between would lose
    // the old map.
    EXPECT_EQ(ReadText(json), before);
    // The id is taken over only after a successful save, so the next save asks for one again.
    EXPECT_EQ(state.MainLevel, -1);

    // A map directory that cannot be made (a file stands in its place).
    WriteText(dir / "blocked", "");
    // "blocked" is an ordinary file, so no folder can be made below it and the save fails before
    // anything is written.
    state.MapDictionary = dir / "blocked/Map/";
    scene.manager->CloseUI<Map::Toast>();
    view->OnSavePopEnd({6, 0});
    EXPECT_TRUE(ToastText().starts_with("保存失败：" + (dir / "blocked/Map/6.json"))) << ToastText();
    EXPECT_EQ(state.MainLevel, -1);
}

// What the user is told about a refused file or a failed save is in the editor's
// language and names the file; the English of the readers and of std::filesystem stays
// in the log.
TEST_F(MapEditorViewTest, RefusedFilesAndFailedSavesAreToldInChineseNamingTheFile) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    const std::string mapDir = dir / "maps";
    std::filesystem::create_directories(mapDir);
    // Pictures are there for these ids, so the reason shown has to be the one from the JSON. For
    // map 10 it is the other way round: its JSON is good and its picture is plain text.
    for (const char* id : {"5", "6", "7", "8", "9"})
        WritePicture(mapDir + "/" + id + ".png", 120, 60);
    WriteText(mapDir + "/10.png", "not a picture");
    struct Case {
        std::string path, reason;
    };
    // The reasons are compared in full. "3__0" splits at "_" into "3", an empty part and "0",
    // which makes 3 parts. "x1____0_0" has the six parts needed and fails on its first one. The
    // broken JSON is 16 bytes long, so the error is reported at byte 17, just past its end.
    const Case cases[] = {
        {WriteText(mapDir + "/5.json", "[]"), "文件内容不是 JSON 对象"},
        {WriteText(mapDir + "/6.json", "{\"GridWidth\":60,\"GridHeight\":30,\"GridDataList\":[\"3__0\"]}"),
         "格子 \"3__0\" 只有 3 段（以“_”分隔），至少要 6 段"},
        {WriteText(mapDir + "/7.json", "{\"GridWidth\":\"60\"}"), "\"GridWidth\" 不是 32 位整数"},
        {WriteText(mapDir + "/8.json",
                   "{\"GridWidth\":60,\"GridHeight\":30,\"GridDataList\":[\"x1____0_0\"]}"),
         "格子 \"x1____0_0\"：区域/面积/宝藏段 \"x1\" 里的 \"x1\" 不是十进制整数"},
        {WriteText(mapDir + "/9.json", "{\"GridWidth\":60,"), "内容不是 JSON（第 17 字节起有误）"},
        {mapDir + "/11.json", "不存在"},
        {WriteText(mapDir + "/10.json", "{\"GridWidth\":60,\"GridHeight\":30,\"GridDataList\":[]}"),
         "背景图 " + mapDir + "/10.png 不是 PNG 或 JPG 图片"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(view->OpenMap(c.path));
        // Exact equality, so any English text from the readers that slipped into the toast would
        // fail here.
        EXPECT_EQ(ToastText(), "地图文件 " + c.path + " 无法打开：" + c.reason);
    }

    // Saves: the picture to copy has gone; the map folder cannot be made.
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    CreateMap(WritePicture(dir / "second.png", 300, 150));
    // The map stays open while the file it was made from is gone, so the save has to name the
    // missing picture as well as the JSON it was writing.
    std::filesystem::remove(dir / "second.png");
    view->OnSavePopEnd({5, 0});
    EXPECT_EQ(ToastText(),
              "保存失败：" + state.MapDictionary + "5.json：" + (dir / "second.png") + " 不存在");
    WriteText(dir / "blocked", "");
    state.MapDictionary = dir / "blocked/Map/";
    view->OnSavePopEnd({6, 0});
    EXPECT_EQ(ToastText(), "保存失败：" + (dir / "blocked/Map/6.json") + "：" + (dir / "blocked/Map/") +
                               " 路径中有一段不是文件夹");
}

TEST_F(MapEditorViewTest, ToolsPaintTheirLayerAndToggleRules) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    // Without a tool a press paints nothing.
    ClickCell(1, 0);
    // -1 stands for no tool chosen.
    EXPECT_EQ(view->ActiveTool(), -1);
    EXPECT_TRUE(view->RegionItemDic.empty());

    view->OnRegionClicked();
    EXPECT_EQ(view->ActiveTool(), 2);
    view->OnRegionSelect(3);
    DragCells({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    for (int x = 0; x <= 4; ++x) {
        EXPECT_EQ(Cell(x, 0).Region, 3);
        auto* item = view->RegionItemDic[std::to_string(x) + "_0"].Get();
        // Stops here if the drag skipped a cell, before the item is used through a null pointer.
        ASSERT_NE(item, nullptr);
        const engine::Color expected = Map::MapDataManager::GetColorByRegion(3);
        // The item takes the region's colour but an alpha of its own, 0.8, so that the picture
        // shows through.
        EXPECT_EQ(item->GetComponent<engine::UIWidget>()->GetColor(),
                  engine::Color(expected.r, expected.g, expected.b, 0.8f));
        EXPECT_EQ(item->GetComponentInChildren<engine::UILabel>()->Text(), "3");
    }
    // Region 0 hides the item and empties its label.
    view->OnRegionSelect(0);
    ClickCell(2, 0);
    EXPECT_EQ(Cell(2, 0).Region, 0);
    // Painting 0 does not take the item out of the dictionary; it stays under its key with alpha
    // 0.
    EXPECT_EQ(view->RegionItemDic["2_0"]->GetComponent<engine::UIWidget>()->GetColor().a, 0);
    EXPECT_EQ(view->RegionItemDic["2_0"]->GetComponentInChildren<engine::UILabel>()->Text(), "");

    // Re-choosing the region tool keeps its tag; the terrain tool starts from 0 each time.
    view->OnRegionSelect(5);
    view->OnLandClicked();
    // Terrain 3 is chosen only so that the reset to 0 below can be seen; the region tag 5 has to
    // last through the same change of tools.
    view->OnLandSelect(3);
    view->OnRegionClicked();
    EXPECT_EQ(view->currentRegionTag, 5);
    view->OnLandClicked();
    EXPECT_EQ(view->currentLandTag, 0);

    // A hidden layer is shown again when its tool is chosen.
    view->toggle1->Set(false);
    // Entry 0 belongs to the terrain layer. The entry, the toggle and the parent object have to
    // agree, so all three are checked after the layer comes back.
    EXPECT_EQ(view->toggleArr[0], 0);
    EXPECT_FALSE(view->LandParent->ActiveSelf());
    // Another tool is chosen first, so that the next line is a real change to the terrain tool.
    view->OnRegionClicked();
    view->OnLandClicked();
    EXPECT_EQ(view->toggleArr[0], 1);
    EXPECT_TRUE(view->toggle1->Value());
    EXPECT_TRUE(view->LandParent->ActiveSelf());

    // Clearing a layer clears the cells that have an item of it.
    view->OnCleanAllRegion();
    EXPECT_EQ(Cell(0, 0).Region, 0);
    EXPECT_EQ(Cell(4, 0).Region, 0);
    // A cleared cell keeps its item, now transparent, just as after painting 0.
    EXPECT_EQ(view->RegionItemDic["4_0"]->GetComponent<engine::UIWidget>()->GetColor().a, 0);

    // A press outside the map's cells changes nothing.
    const size_t cells = state.GridDataDictionary->size();
    view->OnRegionClicked();
    view->OnRegionSelect(3);
    // The centre of -20_-20 is at (0, -600), far below the picture. The press must not add a cell
    // to the dictionary.
    ClickCell(-20, -20);
    EXPECT_EQ(state.GridDataDictionary->size(), cells);
}

TEST_F(MapEditorViewTest, PaintedCellsShowTheirColoursOnScreen) {
    // An even dark grey, so that a painted colour stands out in each channel and an unpainted cell
    // has a known value.
    CreateMap(WritePicture(dir / "bg.png", 900, 600, {0.2f, 0.2f, 0.2f, 1}));
    view->OnRegionClicked();
    view->OnRegionSelect(1); // red
    DragCells({{2, 0}, {3, 0}, {4, 0}});
    view->OnRegionSelect(5); // hue 4/14: green
    ClickCell(5, 2);
    view->showGrid(); // the grid lines off, so the cell centres show the cell colour alone
    Step();
    engine::Camera::RenderAll();
    auto shot = device->ReadBackbuffer();
    // Beside the centre, where the number label does not reach.
    auto pixelAt = [&](int x, int y) {
        const Vector2 s = ScreenOfCell(x, y);
        // Screen points count y from the bottom and the image read back counts it from the top,
        // hence kHeight - 1 - y. The 14 pixels to the right keep clear of the label.
        return shot->GetPixel(static_cast<int>(s.x) + 14, kHeight - 1 - static_cast<int>(s.y));
    };
    for (int x : {2, 3, 4}) {
        const engine::Color red = pixelAt(x, 0);
        // At alpha 0.8, a full channel over the 0.2 background comes to 0.8 + 0.2 * 0.2 = 0.84,
        // and an empty one to 0.04, so the limits of 0.8 and 0.3 leave room for rounding.
        EXPECT_GT(red.r, 0.8f) << x;
        EXPECT_LT(red.g, 0.3f) << x;
    }
    const engine::Color green = pixelAt(5, 2);
    EXPECT_GT(green.g, 0.6f);
    EXPECT_LT(green.r, 0.6f);
    // Cell 8_2 was never painted, so the bare picture has to show there; a layer tinting the whole
    // map would fail here.
    const engine::Color plain = pixelAt(8, 2);
    EXPECT_NEAR(plain.r, 0.2f, 0.05f);
    EXPECT_NEAR(plain.g, 0.2f, 0.05f);
}

// The picture read back is the one a window shows: opaque everywhere (a translucent cell
// is composed over the picture, not left with its alpha), in the painted colour's exact
// blend over the picture.
TEST_F(MapEditorViewTest, TheFrameReadBackIsOpaqueAndBlendsCellsOverThePicture) {
    // The three channels differ, so a mix-up of red and blue in reading back would show in the
    // blend.
    const engine::Color bg{0.2f, 0.4f, 0.6f, 1};
    CreateMap(WritePicture(dir / "bg.png", 900, 600, bg));
    view->OnRegionClicked();
    view->OnRegionSelect(1);
    ClickCell(3, 0);
    view->showGrid();
    Step();
    engine::Camera::RenderAll();
    auto shot = device->ReadBackbuffer();
    const std::vector<uint8_t>& raw = shot->RawPixels();
    size_t translucent = 0;
    // The pixels are four bytes each with alpha last, so starting at 3 and stepping by 4 visits
    // the alpha bytes alone.
    for (size_t i = 3; i < raw.size(); i += 4)
        translucent += raw[i] != 255;
    EXPECT_EQ(translucent, 0u);
    const Vector2 s = ScreenOfCell(3, 0);
    const engine::Color got = shot->GetPixel(static_cast<int>(s.x) + 14, kHeight - 1 - static_cast<int>(s.y));
    const engine::Color region = Map::MapDataManager::GetColorByRegion(1);
    const float a = 0.8f; // a region item's alpha
    // The usual blend: the cell's colour times its alpha plus the picture times the rest. The
    // tolerance of one and a half steps of 255 allows for rounding to bytes and no more.
    EXPECT_NEAR(got.r, region.r * a + bg.r * (1 - a), 1.5f / 255);
    EXPECT_NEAR(got.g, region.g * a + bg.g * (1 - a), 1.5f / 255);
    EXPECT_NEAR(got.b, region.b * a + bg.b * (1 - a), 1.5f / 255);
}

} // namespace

namespace {

TEST_F(MapEditorViewTest, AddWallPopStoresTheRowAndColumnCounts) {
    auto* pop = scene.manager->OpenUI<Map::AddWallPop>();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->mainLevelInput->Value(), "-1");
    struct Case {
        std::string rows, cols;
        bool taken;
        std::string toast;
    };
    // A count that is empty or negative is refused with a message. One that is not a number is
    // refused silently, and the popup stays open in both cases.
    const Case cases[] = {
        {"-1", "-1", false, "请输入宽高数量"},
        {"", "4", false, "请输入宽高数量"},
        {"3", "-2", false, "请输入宽高数量"},
        {"3", "x", false, ""},
        {"3", "4", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows + " x " + c.cols);
        scene.manager->CloseUI<Map::Toast>();
        // The case before may have closed the popup. The pointer from the first opening is used
        // on, which relies on the manager showing the same panel again.
        scene.manager->OpenUI<Map::AddWallPop>();
        // The first input holds the number of rows and the second the number of columns.
        pop->mainLevelInput->SetValue(c.rows);
        pop->secondLevelInput->SetValue(c.cols);
        EXPECT_EQ(pop->OnSureClicked(), c.taken);
        EXPECT_EQ(ToastText(), c.toast);
        EXPECT_EQ(pop->gameObject()->ActiveSelf(), !c.taken);
    }
    // Only the last case was accepted, so the stored counts must be its 3 and 4.
    EXPECT_EQ(Map::MapDataManager::Instance().RowCount(), 3);
    EXPECT_EQ(Map::MapDataManager::Instance().ColCount(), 4);
}

} // namespace

namespace {

TEST_F(MapEditorViewTest, TheEditorArtComesFromItsPackedBundleAndFallsBackToTheDrawnOne) {
    const char* binary = std::getenv("KESTREL_BINARY_DIR");
    // Has to stop the test here, since building a string from a null pointer further down would be
    // undefined.
    ASSERT_NE(binary, nullptr);
    const auto drawn = Map::MapEditorArt::Atlas();
    EXPECT_FALSE(Map::MapEditorArt::LoadBundle(dir / "none"));
    // A bundle that cannot be loaded must leave the atlas in use as it was: the same object, not
    // one drawn again.
    EXPECT_EQ(Map::MapEditorArt::Atlas(), drawn);
    WriteText(dir / "broken", "not a bundle");
    EXPECT_FALSE(Map::MapEditorArt::LoadBundle(dir / "broken"));
    EXPECT_EQ(Map::MapEditorArt::Atlas(), drawn);

    ASSERT_TRUE(Map::MapEditorArt::LoadBundle(std::string(binary) + "/content/tools/tools/mapeditor"));
    const auto packed = Map::MapEditorArt::Atlas();
    EXPECT_NE(packed, drawn);
    // Sprites are looked up by name, so both atlases must offer the same set for the editor to
    // work with either.
    EXPECT_EQ(packed->SpriteNames(), drawn->SpriteNames());
    for (const char* name : {"cell", "frame", "idle_down_1", "run_leftup_4"}) {
        const engine::UISpriteData* a = packed->GetSprite(name);
        const engine::UISpriteData* b = drawn->GetSprite(name);
        ASSERT_NE(a, nullptr) << name;
        // Position, size and the left and top borders have to match, so a sprite is cut from the
        // same place whichever atlas is in use.
        EXPECT_EQ(std::tie(a->x, a->y, a->width, a->height, a->borderLeft, a->borderTop),
                  std::tie(b->x, b->y, b->width, b->height, b->borderLeft, b->borderTop))
            << name;
    }
    // The grid line tile has to repeat after the bundle is loaded too; with clamping, its edge
    // pixels would be stretched over the map instead.
    EXPECT_EQ(Map::MapEditorArt::GridLineTile()->Wrap(), engine::WrapMode::Repeat);
}

} // namespace
