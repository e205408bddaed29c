// The map editor in a real SDL window on a private X server, used the way a level
// designer uses it: xdotool clicks the buttons, drags across cells, toggles a layer and
// types the map id; the file choosers answer from a script. A second test runs the
// desktop's real chooser (zenity) and answers it by typing a path.
#include "map/GridData.h"
#include "map/MapDataManager.h"
#include "map/MapSaveData.h"
#include "map/editor/CreatePop.h"
#include "map/editor/MapEditHistory.h"
#include "map/editor/MapEditorScene.h"
#include "map/editor/MapEditorView.h"
#include "map/editor/RegionSelectNode.h"
#include "map/editor/SavePop.h"
#include "tools/dialogs/FileDialogs.h"
#include "tools/dialogs/ScriptedDialogs.h"
#include "tools/dialogs/ZenityDialogs.h"
#include "ui/MsgManager.h"
#include "ui/UIManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"

#include "tests/map/TempDir.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateXServer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

// Last: Xlib's macros would clash with the headers above.
#include <SDL2/SDL_syswm.h>

using kestrel::test::ChildProcess;
using kestrel::test::ChildStreams;
using kestrel::test::Output;
using kestrel::test::RunProgram;

namespace {

// GoogleTest takes ownership of an environment registered this way, so nothing here deletes it.
// The registration runs during static initialisation, before the tests start, and the
// environment's set-up runs ahead of the first test. The display check in SetUp relies on that
// order.
auto* const g_xserver = ::testing::AddGlobalTestEnvironment(new engine::test::PrivateXServer);

// The window, the engine's screen and the built scene share this one size. Px and Py depend on it:
// they turn UI units into window pixels with half of each number and apply no scale.
constexpr int kWidth = 1200, kHeight = 800;

// Takes the list by value because the program name is put in front of it. A return of 0 means
// xdotool ran and sent its input, not that the editor has handled it, so callers follow up with
// FramesUntil or a few frames.
int Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunProgram(args, {.out = Output::Null, .err = Output::Null});
}

std::string WritePicture(const std::string& path, int w, int h) {
    // Every byte starts at 90 and each fourth byte, the alpha, then becomes 255, which gives an
    // opaque grey of 90/255, about 0.353. The colour tests compare window pixels with that value,
    // so the two must change together. The cast comes first so the product is computed in size_t;
    // 900 x 600 needs 2,160,000 bytes.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 90);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    engine::image::WritePng(path, w, h, rgba.data());
    return path;
}

// SetUp only checks that a test can run at all. A test that needs the window installs its scripted
// choosers and calls OpenEditor itself, while the zenity test opens no editor, so device and
// engine stay null there. GoogleTest builds a new fixture for each test, but the Instance()
// singletons live on between tests and have to be reset by hand.
class MapEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        // SDL reads this variable when its video part starts, so it is set before the first
        // display query. OpenEditor later reads the X11 member of the window info, which is filled
        // in only under the x11 driver.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (!engine::GfxDevice::DisplayAvailable())
            GTEST_SKIP() << "no display: " << SDL_GetError();
        // A skip in SetUp keeps the test body from running, but TearDown still runs. That is why
        // TearDown must cope with members that were never created.
        if (Xdotool({"version"}) != 0)
            GTEST_SKIP() << "xdotool is not installed";
    }
    // Undoes OpenEditor from the inside out: the engine goes before the device it draws with.
    // Resetting an empty unique_ptr does nothing, so this also works after a skip or in a test
    // without an editor window.
    void TearDown() override {
        engine.reset();
        // The message manager is shared by the whole process, so handlers of this test's editor
        // would still be registered in the next one. The bound is written by hand: values 0 to 13
        // are covered, and a message numbered 14 or higher would need it raised.
        for (int name = 0; name <= 13; ++name)
            Map::MsgManager::Instance().UnRegister(static_cast<Map::MsgName>(name));
        // Takes this test's scripted answers out of the shared slot, so the next test starts
        // without them.
        CoolFramework::FileDialogs::Install(nullptr);
        device.reset();
        engine::Log::SetStderrEnabled(true);
    }

    // Returns void because the ASSERT macros leave the function with a bare return. For the same
    // reason a failed assertion ends only this function, and the calling test body goes on.
    void OpenEditor() {
        // The fixed size keeps the pixel arithmetic of Px and Py valid for the whole test. With
        // vsync off, the many frames of FramesUntil are not held to the monitor's refresh rate.
        device = engine::GfxDevice::Create({.mode = engine::DeviceMode::Window,
                                            .width = kWidth,
                                            .height = kHeight,
                                            .title = "Kestrel map editor test",
                                            .vsync = false,
                                            .resizable = false});
        engine = std::make_unique<engine::Engine>(
            engine::EngineConfig{.clock = std::make_shared<engine::ManualClock>(),
                                 .screenWidth = kWidth,
                                 .screenHeight = kHeight});
        engine::Paths::Configure({.persistentDataPath = dir.path()});
        Map::MapDataManager& state = Map::MapDataManager::Instance();
        // The trailing slash matters, because file names are built by plain concatenation:
        // MapDictionary + "12" + ".json". The state object outlives each test, so its folder and
        // ids are set anew before the scene is built.
        state.MapDictionary = dir.path() + "/Map/";
        // -1 stands for a map that has no id yet. A test below waits for MainLevel to return to -1
        // after creating a fresh map over a saved one.
        state.MainLevel = state.SecondLevel = -1;
        scene = Map::MapEditorScene::Build(kWidth, kHeight);
        SDL_SysWMinfo info;
        // SDL compares this version with its own before it fills the struct, so
        // SDL_GetWindowWMInfo fails if the field is left unset.
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(device->Window(), &info)) << SDL_GetError();
        // xdotool takes the X11 window id as decimal text. With it, mousemove coordinates count
        // from this window's top-left corner, wherever the window sits on the screen.
        windowId = std::to_string(info.info.x11.window);
        for (int i = 0; i < 5; ++i)
            Frame();
    }

    // One turn of the main loop. Pending events reach the UI camera before the engine steps, so a
    // click that has arrived is handled and drawn in the same frame. Nothing in the editor moves
    // between calls: a test that only sleeps sees no change.
    void Frame() {
        device->PollEvents([&](const engine::InputEvent& e) { scene.ui.uiCamera->ProcessEvent(e); });
        engine->StepFrames(1);
        engine::Camera::RenderAll();
        device->Present();
    }
    // xdotool's events arrive asynchronously: frames until the effect shows.
    bool FramesUntil(const std::function<bool()>& done) {
        // The condition is tested after a frame, so at least one frame runs even if it already
        // holds. Choose a condition that is false before the input; otherwise the wait can end
        // before the event arrives. The delays alone give 400 x 5 ms = 2 s before the wait gives
        // up, plus the time the frames take.
        for (int i = 0; i < 400; ++i) {
            Frame();
            if (done())
                return true;
            SDL_Delay(5);
        }
        return false;
    }
    // Window pixels (top-left origin) of a UI point (one unit per pixel, origin at the centre).
    static std::string Px(float x) {
        // UI x counts from the centre, so x = -100 becomes 600 - 100 = 500. Rounding to a whole
        // pixel can shift a point by up to half a pixel, which the tolerances in the tests allow
        // for.
        return std::to_string(static_cast<int>(std::lround(kWidth / 2.0f + x)));
    }
    static std::string Py(float y) {
        // UI y grows upwards and window y downwards, hence the subtraction: y = 150 becomes 400 -
        // 150 = 250.
        return std::to_string(static_cast<int>(std::lround(kHeight / 2.0f - y)));
    }
    // Goes through world space and back into the root's own space, so any scale or offset of the
    // UI root drops out and the result can be given to Px and Py.
    engine::Vector3 UiOf(engine::GameObject* go) const {
        return scene.ui.root->transform()->InverseTransformPoint(go->transform()->Position());
    }
    void Click(engine::GameObject* go, const std::function<bool()>& done) {
        const engine::Vector3 p = UiOf(go);
        // Move and click are sent by one command, so the click cannot arrive ahead of the move.
        // The position was read just before, and it must be visible and unobstructed for the
        // object to receive the click.
        ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, Px(p.x), Py(p.y), "click", "1"}), 0);
        ASSERT_TRUE(FramesUntil(done))
            << "no effect of a click on " << go->Name() << " at " << Px(p.x) << "," << Py(p.y)
            << "; pointer seen at " << engine::UICamera::LastEventPosition().x << ","
            << engine::UICamera::LastEventPosition().y;
    }
    // The window pixel over a cell's centre.
    std::pair<std::string, std::string> CellPx(int x, int y) const {
        // The view gives the cell's centre in picture pixels, and PicturePx carries it on to the
        // window. The result holds for the present zoom and scroll only, so fetch it again after
        // either has changed.
        return PicturePx(
            scene.view->getCenterPointByWordPoint({static_cast<float>(x), static_cast<float>(y)}));
    }
    // The window pixel over a pixel point of the picture.
    std::pair<std::string, std::string> PicturePx(engine::Vector2 pixel) const {
        // Picture pixels count from the bottom-left with y upwards, so {2, 598} lies near the
        // top-left of a 600-pixel-high picture. The picture's own transform brings in zoom and
        // scroll, and the UI root's inverse then gives the units that Px and Py expect.
        const engine::Vector3 world =
            scene.view->bgTexture->transform()->TransformPoint({pixel.x, pixel.y, 0});
        const engine::Vector3 ui = scene.ui.root->transform()->InverseTransformPoint(world);
        return {Px(ui.x), Py(ui.y)};
    }
    // Whether a window pixel lies inside the viewport, margin pixels from its edges.
    bool InViewport(const std::pair<std::string, std::string>& px, int margin) const {
        // Corners 0 and 2 serve as the lower-left and upper-right ends. Since window y runs
        // downwards, the top edge comes from the higher corner. Points exactly on the margin count
        // as inside: with left = 200 and margin = 30, x = 230 passes and 229 does not.
        const auto c = scene.view->mapContent->WorldCorners();
        const engine::Vector3 lo = scene.ui.root->transform()->InverseTransformPoint(c[0]);
        const engine::Vector3 hi = scene.ui.root->transform()->InverseTransformPoint(c[2]);
        const int x = std::stoi(px.first), y = std::stoi(px.second);
        const int left = std::stoi(Px(lo.x)), right = std::stoi(Px(hi.x));
        const int top = std::stoi(Py(hi.y)), bottom = std::stoi(Py(lo.y));
        return x >= left + margin && x <= right - margin && y >= top + margin && y <= bottom - margin;
    }

    // A new map of a 900 x 600 picture at cell width 60, made through the create popup.
    void NewMap(CoolFramework::ScriptedDialogs& dialogs) {
        Map::MapEditorView* view = scene.view;
        // The answer has to be in the list before the click below, because the scripted chooser
        // takes it as soon as the button asks for a file. The popup's other fields keep their
        // defaults.
        dialogs.Answers.push_back(WritePicture(dir / "bg.png", 900, 600));
        Click(view->createButton.Get(), [&] { return scene.createPop->gameObject()->ActiveSelf(); });
        Click(scene.createPop->bgSelectBtn->gameObject(),
              [&] { return !scene.createPop->bgFilePath.empty(); });
        Click(scene.createPop->sureBtn->gameObject(),
              [&] { return Map::MapDataManager::Instance().GridDataDictionary != nullptr; });
    }
    // Saves through the save popup under the typed map id; returns the written file.
    std::string SaveAs(const std::string& id) {
        // Fits the first save of a map that has no id yet. Once the map has one, the save button
        // writes the file at once and opens no popup, so the first Click here would wait in vain.
        // Later saves in the tests click the button directly or use Ctrl+S.
        Map::MapDataManager& state = Map::MapDataManager::Instance();
        Click(scene.view->saveButton.Get(), [&] { return scene.savePop->gameObject()->ActiveSelf(); });
        Click(scene.savePop->mainLevelInput->gameObject(),
              [&] { return scene.savePop->mainLevelInput->IsSelected(); });
        // Moves the caret to the end and deletes two characters, enough for an old value of up to
        // two. Anything longer would stay in front of the typed id and fail the comparison below.
        // This function returns a string, so it must use EXPECT: ASSERT does not compile outside
        // void functions.
        EXPECT_EQ(Xdotool({"key", "End", "BackSpace", "BackSpace"}), 0);
        EXPECT_EQ(Xdotool({"type", id}), 0);
        EXPECT_TRUE(FramesUntil([&] { return scene.savePop->mainLevelInput->Value() == id; }));
        // The id must be numeric, since it is compared as a number. MainLevel taking the new id is
        // the sign that the save was accepted.
        Click(scene.savePop->sureBtn->gameObject(), [&] { return state.MainLevel == std::stoi(id); });
        // If the file does not exist, the stream yields nothing and the result is an empty string,
        // which callers check for with empty().
        std::ifstream in(state.MapDictionary + id + ".json");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The region number of each painted cell of a saved map, by key.
    static std::map<std::string, int> SavedRegions(const std::string& saved) {
        // Region 0 means unpainted, and such cells are left out. The entry "3____2_0" becomes
        // regions["2_0"] = 3, with the key in the same form the view and the grid dictionary use.
        // Comparing the whole map therefore also catches cells painted by mistake.
        std::map<std::string, int> regions;
        for (const std::string& cell : Map::MapSaveData::FromJson(saved).GridDataList) {
            const Map::GridData data(cell);
            if (data.Region != 0)
                regions[std::to_string(data.WordPosX) + "_" + std::to_string(data.WordPosY)] = data.Region;
        }
        return regions;
    }

    // Declared first and so destroyed last: the directory with the pictures and saved maps
    // outlives the window, the engine and the scene.
    maptest::TempDir dir;
    std::string windowId;
    std::unique_ptr<engine::GfxDevice> device;
    std::unique_ptr<engine::Engine> engine;
    Map::MapEditorScene scene;
};

// One long session in which each step builds on the state left by the one before, so a step cannot
// be moved or dropped on its own.
TEST_F(MapEditorWindowTest, CreatePaintToggleSaveAndReopenWithThePointer) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    Map::MapEditorView* view = scene.view;
    Map::MapDataManager& state = Map::MapDataManager::Instance();

    // New map: the create button, the picture chooser (answered by the script), OK.
    dialogs->Answers.push_back(WritePicture(dir / "bg.png", 900, 600));
    // The same steps as NewMap, written out because this test is about the popup itself.
    Click(view->createButton.Get(), [&] { return scene.createPop->gameObject()->ActiveSelf(); });
    Click(scene.createPop->bgSelectBtn->gameObject(), [&] { return !scene.createPop->bgFilePath.empty(); });
    Click(scene.createPop->sureBtn->gameObject(), [&] { return state.GridDataDictionary != nullptr; });
    EXPECT_EQ(state.GridWidth(), 60);
    EXPECT_EQ(view->bgTexture->Width(), 900);

    // Region 3 dragged across five cells.
    Click(view->regionButton.Get(), [&] { return view->ActiveTool() == 2; });
    auto* palette = view->regionContent->GetComponent<Map::RegionSelectNode>();
    // Rows are counted from 0 and row n selects region n, so Toggle(3) picks region 3.
    Click(palette->toggleContent.Toggle(3)->gameObject(), [&] { return view->currentRegionTag == 3; });
    auto [x0, y0] = CellPx(2, 0);
    // The button stays down between separate xdotool calls because the X server holds its state.
    // The press itself paints cell 2_0, so the loop below starts at 3.
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, x0, y0, "mousedown", "1"}), 0);
    for (int x = 3; x <= 6; ++x) {
        auto [px, py] = CellPx(x, 0);
        ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, px, py}), 0);
        // Each cell is awaited before the pointer moves on, so every move is handled by itself.
        // The fast-drag test below covers moves that skip cells.
        ASSERT_TRUE(FramesUntil([&] { return view->RegionItemDic.contains(std::to_string(x) + "_0"); })) << x;
    }
    ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
    for (int i = 0; i < 5; ++i)
        Frame();
    // The loop above looked at the drawn items; this one checks that the grid data, which is what
    // gets saved, agrees for all five cells, including the first.
    for (int x = 2; x <= 6; ++x)
        EXPECT_EQ(state.GridDataDictionary->Find(std::to_string(x) + "_0")->Region, 3) << x;

    // The region layer hidden with its toggle, then shown again.
    Click(view->toggle2->gameObject(), [&] { return !view->RegionParent->ActiveSelf(); });
    EXPECT_EQ(view->toggleArr[1], 0);
    Click(view->toggle2->gameObject(), [&] { return view->RegionParent->ActiveSelf(); });

    // The walking figure, walked by a click to a cell three steps away.
    Click(view->workButton.Get(), [&] { return view->isWork && view->mapPlayer->ActiveSelf(); });
    {
        auto [px, py] = CellPx(3, 1);
        ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, px, py, "click", "1"}), 0);
    }
    // Waits for the arrival, not just for the click to register, so the whole walk has to fit into
    // the frames FramesUntil allows.
    ASSERT_TRUE(FramesUntil([&] { return view->currentPosKey == "3_1"; })) << view->currentPosKey;

    // Save: the id typed into the save popup.
    Click(view->saveButton.Get(), [&] { return scene.savePop->gameObject()->ActiveSelf(); });
    Click(scene.savePop->mainLevelInput->gameObject(),
          [&] { return scene.savePop->mainLevelInput->IsSelected(); });
    ASSERT_EQ(Xdotool({"key", "End", "BackSpace", "BackSpace"}), 0);
    ASSERT_EQ(Xdotool({"type", "12"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return scene.savePop->mainLevelInput->Value() == "12"; }))
        << scene.savePop->mainLevelInput->Value();
    Click(scene.savePop->sureBtn->gameObject(), [&] { return state.MainLevel == 12; });
    const std::string json = state.MapDictionary + "12.json";
    std::ifstream in(json);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The quotes belong to the searched text, so the entry must match as a whole: for x = 2 it is
    // "3____2_0", and an entry such as "13____2_0" would not count.
    for (int x = 2; x <= 6; ++x)
        EXPECT_NE(saved.find("\"3____" + std::to_string(x) + "_0\""), std::string::npos) << x;

    // A fresh map, then the saved one opened with the open button.
    dialogs->Answers.push_back(WritePicture(dir / "other.png", 300, 300));
    Click(view->createButton.Get(), [&] { return scene.createPop->gameObject()->ActiveSelf(); });
    // Compared with the new path rather than tested for being non-empty, because the field may
    // still hold the first picture's path.
    Click(scene.createPop->bgSelectBtn->gameObject(),
          [&] { return scene.createPop->bgFilePath == dir / "other.png"; });
    // The new map drops id 12. The state is then empty enough that the five items checked after
    // reopening can come only from the file.
    Click(scene.createPop->sureBtn->gameObject(), [&] { return state.MainLevel == -1; });
    EXPECT_TRUE(view->RegionItemDic.empty());
    dialogs->Answers.push_back(json);
    Click(view->openButton.Get(), [&] { return state.MainLevel == 12; });
    EXPECT_EQ(view->RegionItemDic.size(), 5u);
    EXPECT_EQ(state.GridDataDictionary->Find("4_0")->Region, 3);
}

TEST_F(MapEditorWindowTest, TheDesktopChooserAnswersWithTheTypedPath) {
    if (RunProgram({"zenity", "--version"}, {.out = Output::Null, .err = Output::Null}) != 0)
        GTEST_SKIP() << "zenity is not installed";
    const std::string wanted = dir / "12.json";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the chooser starts.
    std::ofstream(wanted) << "{}";
    std::string answer = "not answered";
    // OpenFile blocks until the dialog is answered, and the answer has to be typed from this
    // thread, so the call gets a thread of its own. The main thread reads the result only after
    // join, which keeps the two from touching it at once.
    std::thread chooser([&] {
        answer = CoolFramework::ZenityDialogs().OpenFile(
            {.title = "选择地图", .initialDir = dir.path(), .filterName = "json", .patterns = {"*.json"}});
    });
    std::string wid;
    // The window belongs to another process, so the only way to learn of it is to keep searching
    // by title. Up to 200 tries with 50 ms between them give it at least 10 s. If no line is read,
    // the id stays empty and the loop goes on.
    for (int i = 0; i < 200 && wid.empty(); ++i) {
        ChildProcess search({"xdotool", "search", "--name", "选择地图"},
                            {.out = Output::Pipe, .err = Output::Null});
        wid = search.ReadLine(2).value_or("");
        search.Wait();
        if (wid.empty())
            SDL_Delay(50);
    }
    ASSERT_FALSE(wid.empty()) << "the chooser's window never appeared";
    // There is no editor state to wait on here, so a fixed pause lets the dialog get ready for
    // keys after its window has appeared.
    SDL_Delay(300);
    // The keys below are sent without a window id and go to whatever has the focus, so the chooser
    // must have it first. --sync makes xdotool wait until it does.
    EXPECT_EQ(Xdotool({"windowfocus", "--sync", wid}), 0);
    // Ctrl+L opens the field for typing a path in GTK's file chooser.
    EXPECT_EQ(Xdotool({"key", "ctrl+l"}), 0);
    EXPECT_EQ(Xdotool({"type", wanted}), 0);
    EXPECT_EQ(Xdotool({"key", "Return"}), 0);
    chooser.join();
    EXPECT_EQ(answer, wanted);
}

TEST_F(MapEditorWindowTest, AClickAtEveryZoomLandsOnTheCellUnderThePointer) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    NewMap(*dialogs);
    Map::MapEditorView* view = scene.view;
    Click(view->regionButton.Get(), [&] { return view->ActiveTool() == 2; });
    auto* palette = view->regionContent->GetComponent<Map::RegionSelectNode>();
    Click(palette->toggleContent.Toggle(3)->gameObject(), [&] { return view->currentRegionTag == 3; });

    // Zoomed with the buttons down to 0.5, then with the wheel over the map up to 1 and with
    // the button to 2; at each a click on a cell in sight paints that cell and the read-out
    // names it. The cell's window position comes from the forward transform only.
    const float scales[] = {0.5f, 1.0f, 2.0f};
    // Gathers the painted cells over all three zooms. It also keeps a later zoom from choosing a
    // cell that is already painted.
    std::map<std::string, int> expected;
    for (const float scale : scales) {
        // The direction is worked out again on every turn. The zoom is a sum of float steps and
        // may miss the target by a tiny amount, so the loop stops within 0.01 instead of asking
        // for equality.
        while (std::abs(view->bgTextureScale - scale) > 0.01f) {
            const float before = view->bgTextureScale;
            const bool in = scale > before;
            if (scale == 1.0f) {
                const auto [px, py] = PicturePx({300, 200});
                // X11 reports the wheel as buttons: 4 is a turn up, which zooms in, and 5 is a
                // turn down. The pointer has to be over the picture for the map to receive it.
                ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, px, py, "click", in ? "4" : "5"}), 0);
                ASSERT_TRUE(FramesUntil([&] { return view->bgTextureScale != before; }));
            } else {
                Click((in ? view->enlargeButton : view->narrowButton).Get(),
                      [&] { return view->bgTextureScale != before; });
            }
        }
        // A cell well inside the picture and in sight, not clicked before.
        auto usable = [&](int x, int y) {
            // The limits keep the centre 60 pixels from the sides and 30 from the top and bottom,
            // a whole cell's width and height. A cell that is already painted is refused because
            // its item exists, so the wait after the click would succeed without the click doing
            // anything.
            const engine::Vector2 c =
                view->getCenterPointByWordPoint({static_cast<float>(x), static_cast<float>(y)});
            return c.x >= 60 && c.x <= 840 && c.y >= 30 && c.y <= 570 &&
                   !expected.contains(std::to_string(x) + "_" + std::to_string(y)) &&
                   InViewport(CellPx(x, y), 30);
        };
        std::optional<std::pair<int, int>> target;
        // Both loops also test target, so the first usable cell ends the search. The y range
        // includes negative numbers because cells of the diamond grid have them.
        for (int x = 3; x <= 30 && !target; ++x)
            for (int y = -15; y <= 15 && !target; ++y)
                if (usable(x, y))
                    target = {x, y};
        ASSERT_TRUE(target) << "no cell in sight at zoom " << scale;
        const auto [x, y] = *target;
        const std::string key = std::to_string(x) + "_" + std::to_string(y);
        const auto [px, py] = CellPx(x, y);
        ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, px, py, "click", "1"}), 0);
        ASSERT_TRUE(FramesUntil([&] { return view->RegionItemDic.contains(key); }))
            << "zoom " << scale << ": the click at " << px << "," << py << " missed cell " << key;
        // Only the first line of the label is compared. For cell 5,-3 it must read "世界位置：5,-3".
        EXPECT_EQ(view->posLabel->Text().substr(0, view->posLabel->Text().find('\n')),
                  "世界位置：" + std::to_string(x) + "," + std::to_string(y))
            << "zoom " << scale;
        expected[key] = 3;
    }
    // The saved file must hold the three clicked cells and no others, so a click that also hit a
    // neighbour would show up here.
    EXPECT_EQ(SavedRegions(SaveAs("7")), expected);
}

TEST_F(MapEditorWindowTest, ThePaletteScrollsSoThe24thRegionRowCanBePicked) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    NewMap(*dialogs);
    Map::MapEditorView* view = scene.view;
    Click(view->regionButton.Get(), [&] { return view->ActiveTool() == 2; });
    auto* palette = view->regionContent->GetComponent<Map::RegionSelectNode>();
    Map::PaletteRows& rows = palette->toggleContent;
    ASSERT_EQ(rows.Count(), 8);
    // Each click waits for its own row before the next is sent, which takes the count from 8 to
    // 24, with the last row at index 23.
    for (int added = 1; added <= 16; ++added)
        Click(palette->addButton->gameObject(), [&] { return rows.Count() == 8 + added; });
    for (int i = 0; i < 5; ++i)
        Frame();

    // The rows no longer fit; the last one was scrolled into sight and takes the click.
    auto onScreen = [&](int row) {
        // Checks the height only: the row's position must lie within 400 units of the centre, or
        // the click would fall outside the window.
        const engine::Vector3 p = UiOf(rows.Toggle(row)->gameObject());
        return std::abs(p.y) < kHeight / 2.0f;
    };
    engine::UIPanel* clip = palette->sv->Panel();
    // Asks the scroll view's clipping panel, not the window. A row can lie within the window and
    // still be scrolled out of the palette, so row 23 has to pass both tests before it is clicked.
    auto shown = [&](int row) {
        return clip->IsVisibleWorldPoint(rows.Toggle(row)->gameObject()->transform()->Position());
    };
    EXPECT_FALSE(shown(0));
    ASSERT_TRUE(shown(23));
    ASSERT_TRUE(onScreen(23));
    Click(rows.Toggle(23)->gameObject(), [&] { return view->currentRegionTag == 23; });
    auto [cx, cy] = CellPx(3, 1);
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, cx, cy, "click", "1"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return view->RegionItemDic.contains("3_1"); }));

    // The wheel over the palette scrolls it back to the first rows and leaves the zoom.
    const engine::Vector3 over = UiOf(rows.Label(23)->gameObject());
    // The place is worked out once, before scrolling. The pointer then stays still over the
    // palette while the rows move beneath it.
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, Px(over.x + 40), Py(over.y)}), 0);
    // Stops as soon as row 1 is visible, with 40 wheel steps as the limit. The frames after each
    // step let the scrolling take effect before the next look.
    for (int i = 0; i < 40 && !shown(1); ++i) {
        ASSERT_EQ(Xdotool({"click", "4"}), 0);
        for (int f = 0; f < 3; ++f)
            Frame();
    }
    ASSERT_TRUE(FramesUntil([&] { return shown(1); }));
    EXPECT_FALSE(shown(23));
    // The same wheel zooms when it is over the map, so an unchanged zoom shows that the palette
    // kept the event to itself.
    EXPECT_FLOAT_EQ(view->bgTextureScale, 1.0f);
    Click(rows.Toggle(1)->gameObject(), [&] { return view->currentRegionTag == 1; });

    EXPECT_EQ(SavedRegions(SaveAs("8")), (std::map<std::string, int>{{"3_1", 23}}));
}

TEST_F(MapEditorWindowTest, AFastDiagonalDragPaintsEveryCellOnItsPath) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    NewMap(*dialogs);
    Map::MapEditorView* view = scene.view;
    Click(view->regionButton.Get(), [&] { return view->ActiveTool() == 2; });
    auto* palette = view->regionContent->GetComponent<Map::RegionSelectNode>();
    Click(palette->toggleContent.Toggle(5)->gameObject(), [&] { return view->currentRegionTag == 5; });

    // Down near the picture's bottom-left, one jump of about 700 px up and right, up: the
    // pointer reports only the two ends.
    const auto [fromPx, fromPy] = PicturePx({27.3f, 31.6f});
    const auto [toPx, toPy] = PicturePx({633.8f, 571.2f});
    ASSERT_TRUE(InViewport({fromPx, fromPy}, 2) && InViewport({toPx, toPy}, 2));
    // The path is rebuilt later from these rounded window pixels, since they are where the pointer
    // really was. The unrounded picture points could cross slightly different cells.
    const int fromX = std::stoi(fromPx), fromY = std::stoi(fromPy), toX = std::stoi(toPx),
              toY = std::stoi(toPy);
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, fromPx, fromPy, "mousedown", "1"}), 0);
    // The press must have painted its cell before the jump is sent, so that the stroke has its
    // starting point.
    ASSERT_TRUE(FramesUntil([&] { return !view->RegionItemDic.empty(); }));
    // Move and release go out in one command, so the editor gets no intermediate positions to help
    // it along the path.
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, toPx, toPy, "mouseup", "1"}), 0);
    // The two ends alone would give two items. More than two shows that cells between them were
    // filled in too.
    ASSERT_TRUE(
        FramesUntil([&] { return !engine::UICamera::IsDragging() && view->RegionItemDic.size() > 2; }));
    for (int i = 0; i < 5; ++i)
        Frame();

    // Every cell that dense samples along the pointer's path meet is painted, and no other.
    auto pixelOf = [&](int x, int y) {
        // This function takes a screen point measured from the bottom, while xdotool's y counts
        // from the top, hence kHeight - y.
        return view->PixelPointOfScreen({static_cast<float>(x), static_cast<float>(kHeight - y)});
    };
    const engine::Vector2 from = pixelOf(fromX, fromY), to = pixelOf(toX, toY);
    std::map<std::string, int> expected;
    // At zoom 1 the ends are about 812 picture pixels apart, so 20,000 steps put a sample every
    // 0.04 pixel, close enough to find cells the line only clips. Repeated cells fall together in
    // the map.
    for (int k = 0; k <= 20000; ++k) {
        const float t = static_cast<float>(k) / 20000;
        const engine::Vector2 cell =
            view->getWorldPointByPixel({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        expected[std::to_string(static_cast<int>(cell.x)) + "_" + std::to_string(static_cast<int>(cell.y))] =
            5;
    }
    // Keeps the comparison below meaningful: a path that met only a few cells would prove little.
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(SavedRegions(SaveAs("9")), expected);
}

TEST_F(MapEditorWindowTest, ANewMapOpensAtItsTopAndTheWheelZoomsAtThePointer) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    NewMap(*dialogs);
    Map::MapEditorView* view = scene.view;
    // Allows one pixel on each axis, because both positions were rounded to whole pixels on their
    // own.
    auto near = [](const std::pair<std::string, std::string>& a,
                   const std::pair<std::string, std::string>& b) {
        return std::abs(std::stoi(a.first) - std::stoi(b.first)) <= 1 &&
               std::abs(std::stoi(a.second) - std::stoi(b.second)) <= 1;
    };

    // The 900 x 600 picture in the 680 x 710 viewport: its top-left corner in sight, the
    // bar's handle as long as the part shown.
    EXPECT_TRUE(InViewport(PicturePx({2, 598}), 0));
    // The handle's length is the visible share of the picture: 680 / 900, about 0.756.
    EXPECT_NEAR(view->horizontalScrollBar->BarSize(), 680.0f / 900.0f, 0.01f);
    {
        const auto [px, py] = PicturePx({100, 580});
        ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, px, py}), 0);
        // The expected cell comes from the picture point itself, so the check covers the whole way
        // from pointer position to read-out.
        const engine::Vector2 w = view->getWorldPointByPixel({100, 580});
        const std::string wanted = "世界位置：" + std::to_string(static_cast<int>(w.x)) + "," +
                                   std::to_string(static_cast<int>(w.y));
        ASSERT_TRUE(FramesUntil([&] { return view->posLabel->Text().starts_with(wanted); }))
            << view->posLabel->Text();
    }

    // Wheel steps in over a point of the picture keep that point under the pointer.
    const engine::Vector2 anchor{520, 310};
    // Taken before the first wheel step and never updated. The loop measures against this fixed
    // pixel, so small shifts cannot add up unnoticed.
    const auto at = PicturePx(anchor);
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, at.first, at.second}), 0);
    for (int step = 0; step < 5; ++step) {
        const float before = view->bgTextureScale;
        ASSERT_EQ(Xdotool({"click", "4"}), 0);
        ASSERT_TRUE(FramesUntil([&] { return view->bgTextureScale != before; }));
        EXPECT_TRUE(near(PicturePx(anchor), at))
            << "zoom " << view->bgTextureScale << ": the point moved to " << PicturePx(anchor).first << ","
            << PicturePx(anchor).second << " from " << at.first << "," << at.second;
    }
    // Five steps of 0.1 from 1.0. The small tolerance is for float sums only.
    EXPECT_NEAR(view->bgTextureScale, 1.5f, 1e-4f);
    ASSERT_EQ(Xdotool({"click", "1"}), 0);
    // The cell is found from the picture point, while the click further down uses the old window
    // pixel. Painting this cell shows that hit testing agrees with what is drawn at zoom 1.5.
    const engine::Vector2 cell = view->getWorldPointByPixel(anchor);
    const std::string key =
        std::to_string(static_cast<int>(cell.x)) + "_" + std::to_string(static_cast<int>(cell.y));
    Click(view->regionButton.Get(), [&] { return view->ActiveTool() == 2; });
    auto* palette = view->regionContent->GetComponent<Map::RegionSelectNode>();
    Click(palette->toggleContent.Toggle(4)->gameObject(), [&] { return view->currentRegionTag == 4; });
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, at.first, at.second, "click", "1"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return view->RegionItemDic.contains(key); })) << key;

    // Zoomed out to 0.2 the picture sits in the middle of the viewport.
    while (view->bgTextureScale > 0.25f) {
        // The limit of 0.25 lies halfway between the steps 0.3 and 0.2, so rounding in the summed
        // zoom cannot make the loop stop one step early or late.
        const float before = view->bgTextureScale;
        Click(view->narrowButton.Get(), [&] { return view->bgTextureScale != before; });
    }
    const auto c = view->mapContent->WorldCorners();
    // The mean of two opposite corners is the viewport's centre, and {450, 300} is the centre of
    // the 900 x 600 picture.
    const engine::Vector3 mid = scene.ui.root->transform()->InverseTransformPoint((c[0] + c[2]) * 0.5f);
    EXPECT_TRUE(near(PicturePx({450, 300}), {Px(mid.x), Py(mid.y)}));
    // At 0.2 the picture is 180 wide in a viewport of 680, so all of it is visible and the handle
    // fills the bar.
    EXPECT_FLOAT_EQ(view->horizontalScrollBar->BarSize(), 1.0f);
    EXPECT_EQ(SavedRegions(SaveAs("6")), (std::map<std::string, int>{{key, 4}}));
}

TEST_F(MapEditorWindowTest, APaintedCellDrawsNothingBesideItsDiamond) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    NewMap(*dialogs);
    Map::MapEditorView* view = scene.view;
    // The grid lines would run through the pixels examined below and count as stray colour.
    Click(view->showGridButton.Get(), [&] { return !view->gridLine->gameObject()->ActiveSelf(); });
    Click(view->regionButton.Get(), [&] { return view->ActiveTool() == 2; });
    auto* palette = view->regionContent->GetComponent<Map::RegionSelectNode>();
    Click(palette->toggleContent.Toggle(6)->gameObject(), [&] { return view->currentRegionTag == 6; });
    // At zoom 1.5 the picture's texels fall between screen pixels.
    while (view->bgTextureScale < 1.45f) {
        const float before = view->bgTextureScale;
        Click(view->enlargeButton.Get(), [&] { return view->bgTextureScale != before; });
    }
    // 0 means that no cell has been found, which works because the search starts at x = 3.
    int cellX = 0, cellY = 0;
    for (int x = 3; x <= 30 && cellX == 0; ++x)
        for (int y = -15; y <= 15 && cellX == 0; ++y) {
            const engine::Vector2 at =
                view->getCenterPointByWordPoint({static_cast<float>(x), static_cast<float>(y)});
            // The margin of 60 covers the farthest sample: (30 + 2.2 / 1.5) picture pixels at zoom
            // 1.5 is about 47 window pixels from the centre.
            if (at.x >= 60 && at.x <= 840 && at.y >= 30 && at.y <= 570 && InViewport(CellPx(x, y), 60)) {
                cellX = x;
                cellY = y;
            }
        }
    ASSERT_NE(cellX, 0) << "no cell in sight";
    const std::string key = std::to_string(cellX) + "_" + std::to_string(cellY);
    const auto [px, py] = CellPx(cellX, cellY);
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, px, py, "click", "1"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return view->RegionItemDic.contains(key); }));
    // Away from the cell, so the read-out and hover change nothing near it.
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, "5", "5"}), 0);
    for (int i = 0; i < 5; ++i)
        Frame();

    // Around the diamond, up to the edges of its item's rectangle and a few pixels past
    // them, the picture's own grey shows.
    engine::Camera::RenderAll();
    const std::shared_ptr<engine::Texture2D> shot = device->ReadBackbuffer();
    ASSERT_TRUE(shot);
    const engine::Vector2 c =
        view->getCenterPointByWordPoint({static_cast<float>(cellX), static_cast<float>(cellY)});
    std::vector<engine::Vector2> outside;
    // From just inside the rectangle's edge to two screen pixels past it, in picture pixels.
    for (float screenPx : {-0.9f, -0.4f, 0.4f, 1.2f, 2.2f}) {
        // Turns screen pixels into picture pixels at zoom 1.5: 2.2 becomes about 1.47 past the
        // edge, and -0.9 becomes 0.6 inside it.
        const float d = screenPx / 1.5f;
        // Samples beside the left and right edges stay clear of the diamond's tips. At 5 above the
        // centre the diamond reaches only 30 x (1 - 5/15) = 20 sideways, so a sample at 29.4 is
        // well outside it.
        for (float along = 5; along <= 12; along += 1) {
            outside.push_back({c.x + 30 + d, c.y + along});
            outside.push_back({c.x + 30 + d, c.y - along});
            outside.push_back({c.x - 30 - d, c.y + along});
            outside.push_back({c.x - 30 - d, c.y - along});
        }
        // The same for the top and bottom edges: 14.4 above the centre the diamond is only 1.2
        // wide to each side, so starting at 10 avoids the tip.
        for (float along = 10; along <= 26; along += 2) {
            outside.push_back({c.x + along, c.y + 15 + d});
            outside.push_back({c.x - along, c.y + 15 + d});
            outside.push_back({c.x + along, c.y - 15 - d});
            outside.push_back({c.x - along, c.y - 15 - d});
        }
    }
    for (const engine::Vector2& p : outside) {
        const auto [wx, wy] = PicturePx(p);
        const engine::Color got = shot->GetPixel(std::stoi(wx), std::stoi(wy));
        // The three channel differences are added up. The limit of 0.02 is about 5 of 255 levels
        // over all three, so even a faint fringe fails.
        const float off =
            std::abs(got.r - 90 / 255.0f) + std::abs(got.g - 90 / 255.0f) + std::abs(got.b - 90 / 255.0f);
        EXPECT_LT(off, 0.02f) << "picture pixel " << p.x - c.x << "," << p.y - c.y
                              << " from the centre, window " << wx << "," << wy << ": " << got.r << " "
                              << got.g << " " << got.b;
    }
    // The cell itself is painted in the region's colour.
    const auto [cx, cy] = PicturePx({c.x - 10, c.y + 2});
    // The point 10 left and 2 up lies inside the diamond, since 10/30 + 2/15 is about 0.47, below
    // 1. A total difference above 0.2, or 51 levels, shows real paint there and not just the grey.
    const engine::Color inside = shot->GetPixel(std::stoi(cx), std::stoi(cy));
    EXPECT_GT(std::abs(inside.r - 90 / 255.0f) + std::abs(inside.g - 90 / 255.0f) +
                  std::abs(inside.b - 90 / 255.0f),
              0.2f);
}

} // namespace

TEST_F(MapEditorWindowTest, CtrlZUndoesAStrokeAndTheSavedFileIsAsOpened) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    NewMap(*dialogs);
    Map::MapEditorView* view = scene.view;
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    // The text of the untouched map is the reference for the comparison at the end. This save also
    // gives the map its id, so the later one needs no popup.
    const std::string opened = SaveAs("12");
    ASSERT_FALSE(opened.empty());

    Click(view->regionButton.Get(), [&] { return view->ActiveTool() == 2; });
    auto* palette = view->regionContent->GetComponent<Map::RegionSelectNode>();
    Click(palette->toggleContent.Toggle(3)->gameObject(), [&] { return view->currentRegionTag == 3; });
    auto [x0, y0] = CellPx(2, 0);
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, x0, y0, "mousedown", "1"}), 0);
    for (int x = 3; x <= 4; ++x) {
        auto [px, py] = CellPx(x, 0);
        ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, px, py}), 0);
        ASSERT_TRUE(
            FramesUntil([&] { return state.GridDataDictionary->Find(std::to_string(x) + "_0")->Region; }));
    }
    ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
    auto region = [&](int x) { return state.GridDataDictionary->Find(std::to_string(x) + "_0")->Region; };
    // Three cells painted in one drag make one history entry, which is there once the release has
    // been handled. Ctrl+Z has to wait for it.
    ASSERT_TRUE(FramesUntil([&] { return Map::MapEditHistory::Instance().UndoCount() == 1; }));

    // The whole stroke goes with one Ctrl+Z, and comes back with the redo button.
    ASSERT_EQ(Xdotool({"key", "ctrl+z"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return region(2) == 0 && region(3) == 0 && region(4) == 0; }))
        << region(2) << region(3) << region(4);
    // Undo keeps the drawn item and makes it fully transparent. The presence of a key in
    // RegionItemDic therefore does not prove that the cell is painted, and this test watches the
    // grid data instead.
    EXPECT_EQ(view->RegionItemDic["3_0"]->GetComponent<engine::UIWidget>()->GetColor().a, 0);
    Click(view->redoButton.Get(), [&] { return region(2) == 3 && region(3) == 3 && region(4) == 3; });
    Click(view->undoButton.Get(), [&] { return region(2) == 0 && region(3) == 0 && region(4) == 0; });

    // Saved again (at once, under its id): the file as it was opened.
    const std::string json = state.MapDictionary + "12.json";
    auto text = [&] {
        std::ifstream in(json);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The file would otherwise already hold the expected text, and a save that did nothing would
    // pass. The marker makes the rewrite visible.
    std::ofstream(json) << "stale";
    Click(view->saveButton.Get(), [&] { return text() != "stale"; });
    EXPECT_FALSE(scene.savePop->gameObject()->ActiveSelf());
    EXPECT_EQ(text(), opened);
}

// The open button with unsaved changes asks first: cancel keeps the edit unsaved and asks
// no chooser; save writes the edit into the map's file and then opens the chosen one.
TEST_F(MapEditorWindowTest, OpenWithUnsavedChangesAsksAndSaveWritesTheFileFirst) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    NewMap(*dialogs);
    Map::MapEditorView* view = scene.view;
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    const std::string opened = SaveAs("12");
    ASSERT_FALSE(opened.empty());
    // Gives the open button a second valid map to load. The picture is saved beside the JSON under
    // the same id, so both files are copied.
    std::filesystem::copy_file(state.MapDictionary + "12.json", state.MapDictionary + "13.json");
    std::filesystem::copy_file(state.MapDictionary + "12.png", state.MapDictionary + "13.png");

    Click(view->regionButton.Get(), [&] { return view->ActiveTool() == 2; });
    auto* palette = view->regionContent->GetComponent<Map::RegionSelectNode>();
    Click(palette->toggleContent.Toggle(3)->gameObject(), [&] { return view->currentRegionTag == 3; });
    auto [x, y] = CellPx(3, 1);
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, x, y, "click", "1"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return view->HasUnsavedChanges(); }));

    dialogs->Answers = {"cancel"};
    // Cancel changes nothing in the editor, so the used-up answer is the only sign that the
    // question was asked.
    Click(view->openButton.Get(), [&] { return dialogs->Answers.empty(); });
    EXPECT_EQ(dialogs->Requests.back().title, "未保存的修改");
    EXPECT_EQ(state.MainLevel, 12);
    EXPECT_TRUE(view->HasUnsavedChanges());

    // Answers are used in order: the question about unsaved changes takes "save", then the chooser
    // takes the path. Swapping them would give each the wrong reply.
    dialogs->Answers = {"save", state.MapDictionary + "13.json"};
    Click(view->openButton.Get(), [&] { return state.MainLevel == 13; });
    // Reads file 12, not the map now open: the edit must have been written there before 13
    // replaced it.
    std::ifstream in(state.MapDictionary + "12.json");
    const std::map<std::string, int> regions =
        SavedRegions({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    EXPECT_EQ(regions, (std::map<std::string, int>{{"3_1", 3}}));
    EXPECT_FALSE(view->HasUnsavedChanges());
}

// The brush bar in the real window: brush 3 paints the nine cells around the click, and
// fill paints the whole connected empty area; the saved file holds exactly that.
TEST_F(MapEditorWindowTest, BrushAndFillFromTheBarAreWhatTheSavedFileHolds) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    NewMap(*dialogs);
    Map::MapEditorView* view = scene.view;
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    Click(view->regionButton.Get(), [&] { return view->ActiveTool() == 2; });
    auto* palette = view->regionContent->GetComponent<Map::RegionSelectNode>();
    Click(palette->toggleContent.Toggle(3)->gameObject(), [&] { return view->currentRegionTag == 3; });
    Click(view->brush3Toggle->gameObject(), [&] { return view->brushSize == 3; });
    auto [x, y] = CellPx(6, 2);
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, x, y, "click", "1"}), 0);
    // One click with the wide brush is one history entry, however many cells it paints.
    ASSERT_TRUE(FramesUntil([&] { return Map::MapEditHistory::Instance().UndoCount() == 1; }));
    std::map<std::string, int> nine;
    // Covers x from 5 to 7 and y from 1 to 3, so the keys run from 5_1 to 7_3.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            nine[std::to_string(6 + dx) + "_" + std::to_string(2 + dy)] = 3;
    EXPECT_EQ(SavedRegions(SaveAs("21")), nine);

    Click(palette->toggleContent.Toggle(4)->gameObject(), [&] { return view->currentRegionTag == 4; });
    Click(view->fillToggle->gameObject(), [&] { return view->fillMode; });
    // This cell lies outside the painted block, so the fill starts on empty ground.
    auto [fx, fy] = CellPx(12, 0);
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, fx, fy, "click", "1"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return Map::MapEditHistory::Instance().UndoCount() == 2; }));
    Click(view->saveButton.Get(), [&] { return !view->HasUnsavedChanges(); });
    std::ifstream in(state.MapDictionary + "21.json");
    const std::map<std::string, int> regions =
        SavedRegions({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    // Equal sizes mean that no cell was left unpainted. The loop below then shows that the fill
    // went round the nine cells and did not overwrite them.
    EXPECT_EQ(regions.size(), state.GridDataDictionary->size());
    for (const auto& [key, region] : regions)
        EXPECT_EQ(region, nine.contains(key) ? 3 : 4) << key;
}

// The keyboard in the real window: 2 picks the region tool, Ctrl+S saves under the map's
// id, + zooms at the pointer, an arrow scrolls, and a drag with Space held pans without
// painting.
TEST_F(MapEditorWindowTest, TheKeysPickSaveZoomScrollAndPan) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    NewMap(*dialogs);
    Map::MapEditorView* view = scene.view;
    Map::MapDataManager& state = Map::MapDataManager::Instance();
    // Gives the map an id, so that Ctrl+S further down can write at once without the popup.
    ASSERT_FALSE(SaveAs("31").empty());
    auto [x, y] = CellPx(4, 1);
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, x, y}), 0);
    ASSERT_EQ(Xdotool({"key", "2"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return view->ActiveTool() == 2; }));
    // Chosen by a direct call instead of a click in the palette, because the pointer must stay
    // over cell 4_1: the click below is sent without a new position.
    view->OnRegionSelect(5);
    ASSERT_EQ(Xdotool({"click", "1"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return view->HasUnsavedChanges(); }));
    ASSERT_EQ(Xdotool({"key", "ctrl+s"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return !view->HasUnsavedChanges(); }));
    std::ifstream in(state.MapDictionary + "31.json");
    EXPECT_EQ(SavedRegions({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}),
              (std::map<std::string, int>{{"4_1", 5}}));

    // + at the pointer: the picture's pixel under it stays there (across; the picture is
    // lower than the viewport and stays in its middle).
    const engine::Vector2 pointer = engine::UICamera::LastEventPosition();
    const engine::Vector2 before = view->PixelPointOfScreen(pointer);
    ASSERT_EQ(Xdotool({"key", "plus"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return view->bgTextureScale > 1.05f; }));
    // Only x is compared, within 1.5 picture pixels. At zoom 1.1 the picture is 990 wide, more
    // than the 680 of the viewport, so there is room to scroll across and keep the point in place.
    EXPECT_NEAR(view->PixelPointOfScreen(pointer).x, before.x, 1.5f);
    const float h = view->horizontalScrollBar->Value();
    ASSERT_EQ(Xdotool({"key", "Right"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return view->horizontalScrollBar->Value() > h; }));

    // Space held: the drag moves the picture with the pointer and paints nothing.
    const engine::Vector3 at = view->posScaleContent->transform()->LocalPosition();
    const int px = std::stoi(x), py = std::stoi(y);
    ASSERT_EQ(Xdotool({"keydown", "space"}), 0);
    // Space has to be known as held before the button goes down, because otherwise the press would
    // start painting.
    ASSERT_TRUE(FramesUntil([&] { return engine::UICamera::KeyHeld(engine::InputKey::Space); }));
    ASSERT_EQ(Xdotool({"mousedown", "1"}), 0);
    // Four moves of 20 pixels to the left make 80 in all, the distance both checks below are based
    // on. The wait accepts 79 to leave room for rounding.
    for (int i = 1; i <= 4; ++i)
        ASSERT_EQ(
            Xdotool({"mousemove", "--window", windowId, std::to_string(px - 20 * i), std::to_string(py)}), 0);
    ASSERT_TRUE(
        FramesUntil([&] { return view->posScaleContent->transform()->LocalPosition().x <= at.x - 79; }));
    // The button is released before Space, so the gesture ends while it is still a pan.
    ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
    ASSERT_EQ(Xdotool({"keyup", "space"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return !engine::UICamera::KeyHeld(engine::InputKey::Space); }));
    EXPECT_NEAR(view->posScaleContent->transform()->LocalPosition().x, at.x - 80, 1.0f);
    EXPECT_FALSE(view->HasUnsavedChanges()) << "the pan painted";
}

// The window shows the colours --headless writes: a painted cell is the region's colour
// blended over the picture exactly as the headless frame computes it (no gamma step, no
// channel swap), read back from the window's own buffer.
TEST_F(MapEditorWindowTest, ThePaintedColourIsTheHeadlessOne) {
    auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
    CoolFramework::FileDialogs::Install(dialogs);
    OpenEditor();
    NewMap(*dialogs);
    Map::MapEditorView* view = scene.view;
    Click(view->showGridButton.Get(), [&] { return !view->gridLine->gameObject()->ActiveSelf(); });
    Click(view->regionButton.Get(), [&] { return view->ActiveTool() == 2; });
    // Picks the region without the palette, as the test is about the colour and not about choosing
    // it.
    view->OnRegionSelect(1);
    auto [x, y] = CellPx(4, 1);
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, x, y, "click", "1"}), 0);
    ASSERT_TRUE(FramesUntil([&] { return view->HasUnsavedChanges(); }));
    // Moves the pointer off the map so that no hover effect can tint the cell being measured.
    ASSERT_EQ(Xdotool({"mousemove", "--window", windowId, "5", "5"}), 0);
    for (int i = 0; i < 5; ++i)
        Frame();
    engine::Camera::RenderAll();
    const std::shared_ptr<engine::Texture2D> shot = device->ReadBackbuffer();
    ASSERT_TRUE(shot);
    const engine::Vector2 c = view->getCenterPointByWordPoint({4, 1});
    // 14 to the right of the centre is still inside the diamond, whose half width is 30.
    const auto [px, py] = PicturePx({c.x + 14, c.y});
    const engine::Color got = shot->GetPixel(std::stoi(px), std::stoi(py));
    const engine::Color region = Map::MapDataManager::GetColorByRegion(1);
    // The region covers the picture with opacity 0.8, so each channel is region x 0.8 + grey x
    // 0.2. A channel of 1.0 gives 0.8 + 0.071 = 0.871, and one of 0 gives 0.071, or 18 of 255.
    const float a = 0.8f, grey = 90 / 255.0f;
    // One and a half levels of 255 leave room for rounding to 8 bits and little else.
    EXPECT_NEAR(got.r, region.r * a + grey * (1 - a), 1.5f / 255);
    EXPECT_NEAR(got.g, region.g * a + grey * (1 - a), 1.5f / 255);
    EXPECT_NEAR(got.b, region.b * a + grey * (1 - a), 1.5f / 255);
}
