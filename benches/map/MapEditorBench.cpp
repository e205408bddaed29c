// The map editor's view on a 1920 x 1080 picture with 60 x 30 cells (2,546 cells), headless
// on the machine's GL: laying the map out (InitMap) with every pooled item in use (5,300:
// terrain on every cell, regions, fixed points, areas and treasures on some), a painting
// drag across 100 cells with the frame drawn after each, one frame of the full map, and a
// walking preview's road search with its route set-up. Then the editor's own costs on the
// demo map (60 x 30 cells, 1920 x 1080) and on a 200 x 200 map (20 px cells over a
// 2000 x 1980 picture): opening it, a 100-cell stroke, a fill of 5,000 cells (of the whole
// map on the demo, which has fewer), undoing that fill, and saving; each with the frame
// after it drawn where it changes the picture. The CPU column is the whole process's.
//
//   build-release/bin/map_editor_bench --benchmark_min_time=0.2
#include "map/CellKey.h"
#include "map/MapData.h"
#include "map/MapDataManager.h"
#include "map/MapFile.h"
#include "map/editor/DemoMap.h"
#include "map/editor/MapEditHistory.h"
#include "map/editor/MapEditorScene.h"
#include "map/editor/MapEditorView.h"
#include "tests/support/HeadlessEngine.h"
#include "ui/Toast.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIWidget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Bench {
    std::unique_ptr<engine::GfxDevice> device;
    std::unique_ptr<engine::Engine> engine;
    Map::MapEditorScene scene;
    std::shared_ptr<engine::Texture2D> picture;

    Bench() {
        engine::Log::SetStderrEnabled(false);
        device = kestrel::test::HeadlessDevice(kWidth, kHeight);
        engine = kestrel::test::ManualClockEngine(kWidth, kHeight);
        scene = Map::MapEditorScene::Build(kWidth, kHeight);
        picture = std::make_shared<engine::Texture2D>(kWidth, kHeight, "bench");
        engine->StepFrames(1);
    }

    // A fresh map with every pool's worth of painted items once laid out.
    void PaintedMap() {
        Map::MapDataManager& state = Map::MapDataManager::Instance();
        state.SetGridWidth(60);
        state.SetGridHeight(30);
        state.GridDataDictionary = std::make_shared<Map::GridDataTable>();
        state.RegionDataDictionary = std::make_shared<Map::RegionDataTable>();
        scene.view->bgTexture->SetMainTexture(picture);
        scene.view->ClearAllItems();
        scene.view->InitMap(); // the cells
        int n = 0;
        for (auto& [key, cell] : *state.GridDataDictionary) {
            cell.Land = 1 + n % 6;
            cell.Region = n < 500 ? 1 + n % 14 : 0;
            cell.Touch = n < 100 ? 1 + n % 11 : 0;
            cell.Area = n >= 500 && n < 1000 ? 1 + n % 7 : 0;
            cell.Treasure = n >= 1000 && n < 1200 ? 1 + n % 5 : 0;
            ++n;
        }
    }
    engine::Vector2 ScreenOfCell(int x, int y) const {
        const engine::Vector2 c =
            scene.view->getCenterPointByWordPoint({static_cast<float>(x), static_cast<float>(y)});
        const engine::Vector3 world = scene.view->bgTexture->transform()->TransformPoint({c.x, c.y, 0});
        const engine::Vector3 s = scene.ui.camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Frame() {
        engine->StepFrames(1);
        engine::Graphics::ResetStats();
        engine::UIDrawer::ResetStats();
        engine::Camera::RenderAll();
        device->Present();
    }
};

Bench& B() {
    static Bench bench;
    return bench;
}

void BM_InitMap(benchmark::State& state) {
    Bench& b = B();
    b.PaintedMap();
    size_t newWidgets = 0;
    for (auto _ : state) {
        b.scene.view->ClearAllItems();
        const size_t before = engine::UIWidget::All().size();
        b.scene.view->InitMap();
        newWidgets += engine::UIWidget::All().size() - before;
    }
    size_t items = 0;
    for (int type = 1; type <= 5; ++type)
        items += b.scene.view->ItemsOf(type).size();
    state.counters["items"] = static_cast<double>(items);
    state.counters["new_widgets"] = static_cast<double>(newWidgets);
}
BENCHMARK(BM_InitMap)->Unit(benchmark::kMillisecond);

void BM_FullMapFrame(benchmark::State& state) {
    Bench& b = B();
    b.PaintedMap();
    b.scene.view->ClearAllItems();
    b.scene.view->InitMap();
    // Zoomed out so the whole picture, and every item, is inside the viewport.
    for (int i = 0; i < 8; ++i)
        b.scene.view->OnNarrowClicked();
    b.Frame();
    for (auto _ : state)
        b.Frame();
    state.counters["draw_calls"] = engine::Graphics::Stats().drawCalls;
}
BENCHMARK(BM_FullMapFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintDrag100Cells(benchmark::State& state) {
    Bench& b = B();
    b.PaintedMap();
    b.scene.view->ClearAllItems();
    b.scene.view->InitMap();
    b.scene.view->bgTextureScale = 1;
    b.scene.view->OnNarrowClicked();
    b.scene.view->OnEnlargeClicked();
    // A map opens on the top of its picture; the drag runs near its bottom-left corner.
    b.scene.view->verticalScrollBar->SetValue(1);
    b.scene.view->OnRegionClicked();
    b.scene.view->OnRegionSelect(3);
    engine::UICamera* ui = b.scene.ui.uiCamera;
    int tag = 3;
    for (auto _ : state) {
        // A drag over 100 cells along a zig-zag of two rows.
        b.scene.view->OnRegionSelect(tag = tag == 3 ? 4 : 3);
        ui->InjectMouseDown(b.ScreenOfCell(0, 0));
        for (int i = 1; i <= 100; ++i) {
            ui->InjectMouseMove(b.ScreenOfCell(i / 2, i / 2 + i % 2));
            b.Frame();
        }
        ui->InjectMouseUp(b.ScreenOfCell(50, 50));
    }
    // Items per second: painted cells, each with its frame drawn.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100);
}
BENCHMARK(BM_PaintDrag100Cells)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoAndRedoA100CellStroke(benchmark::State& state) {
    Bench& b = B();
    b.PaintedMap();
    b.scene.view->ClearAllItems();
    b.scene.view->InitMap();
    b.scene.view->OnRegionClicked();
    b.scene.view->OnRegionSelect(5);
    Map::MapEditHistory& history = Map::MapEditHistory::Instance();
    history.Clear();
    history.Begin();
    std::vector<std::pair<int, int>> cells;
    for (const auto& [key, cell] : *Map::MapDataManager::Instance().GridDataDictionary)
        if (cells.size() < 100 && cell.Region != 5)
            cells.emplace_back(cell.WordPosX, cell.WordPosY);
    for (const auto& [x, y] : cells)
        b.scene.view->PaintCell(x, y);
    history.End();
    const std::optional<Map::MapEditHistory::Step> stroke = history.Undo();
    if (!stroke) {
        state.SkipWithError("the stroke changed nothing");
        return;
    }
    history.Redo();
    state.counters["cells"] = static_cast<double>(stroke->cells.size());
    for (auto _ : state) {
        // Each writes back the stroke's cells and shows their items again.
        b.scene.view->OnUndoClicked();
        b.scene.view->OnRedoClicked();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_UndoAndRedoA100CellStroke)->Unit(benchmark::kMicrosecond);

void BM_WalkingPreviewAcrossTheMap(benchmark::State& state) {
    Bench& b = B();
    b.PaintedMap();
    b.scene.view->ClearAllItems();
    b.scene.view->InitMap();
    b.scene.view->OnWorkClicked();
    b.engine->StepFrames(1);
    engine::UICamera* ui = b.scene.ui.uiCamera;
    size_t steps = 0;
    for (auto _ : state) {
        b.scene.view->mapPlayer->transform()->SetLocalPosition({0, 0, 0});
        ui->InjectMouseMove(b.ScreenOfCell(20, 5));
        b.scene.view->OnSearchSelect();
        steps += b.scene.view->lastRoute.size();
    }
    state.counters["route_cells"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WalkingPreviewAcrossTheMap)->Unit(benchmark::kMicrosecond);

// The two maps of the editor's own costs, written once into a temporary folder.
struct Maps {
    std::string dir;
    std::string paths[2];
    Maps() {
        char pattern[] = "/tmp/kestrel-map-bench-XXXXXX";
        dir = mkdtemp(pattern);
        Map::DemoMap::Write(dir, 1);
        paths[0] = dir + "/1.json";
        // 200 x 200: 20 x 10 px cells over a 2000 x 1980 picture.
        const int w = 2000, h = 1980;
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 120);
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 255;
        engine::image::WritePng(dir + "/big.png", w, h, rgba.data());
        Map::MapData big;
        big.GridWidth = 20;
        big.GridHeight = 10;
        Map::MapFile::Save(big, dir + "/", 2, dir + "/big.png");
        paths[1] = dir + "/2.json";
    }
    ~Maps() { std::filesystem::remove_all(dir); }
};

Maps& M() {
    static Maps maps;
    return maps;
}

const char* const kMapNames[] = {"demo 60x30", "200x200"};

// Opens map index (0 the demo, 1 the 200 x 200 one) in the editor with the region tool.
bool OpenForEdit(benchmark::State& state, int index) {
    Bench& b = B();
    if (!b.scene.view->OpenMap(M().paths[index])) {
        state.SkipWithError(b.scene.toast->mTextToast->Text().c_str());
        return false;
    }
    b.scene.view->OnRegionClicked();
    b.scene.view->verticalScrollBar->SetValue(1);
    b.Frame();
    state.SetLabel(kMapNames[index]);
    state.counters["map_cells"] =
        static_cast<double>(Map::MapDataManager::Instance().GridDataDictionary->size());
    return true;
}

void BM_Open(benchmark::State& state) {
    Bench& b = B();
    const int index = static_cast<int>(state.range(0));
    // The first open also fills the item pools and the glyph atlas: not timed.
    b.scene.view->OpenMap(M().paths[index]);
    b.Frame();
    for (auto _ : state) {
        if (!b.scene.view->OpenMap(M().paths[index])) {
            state.SkipWithError(b.scene.toast->mTextToast->Text().c_str());
            return;
        }
        b.Frame();
    }
    state.SetLabel(kMapNames[index]);
    state.counters["map_cells"] =
        static_cast<double>(Map::MapDataManager::Instance().GridDataDictionary->size());
}
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Stroke100Cells(benchmark::State& state) {
    Bench& b = B();
    if (!OpenForEdit(state, static_cast<int>(state.range(0))))
        return;
    engine::UICamera* ui = b.scene.ui.uiCamera;
    int tag = 3;
    // Ten rows of ten cells, each row back the other way, near the picture's bottom-left
    // corner: every step to a cell that shares a side with the last.
    std::vector<std::pair<int, int>> path;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            path.push_back({10 + (r % 2 == 0 ? c : 9 - c), r});
    for (auto _ : state) {
        b.scene.view->OnRegionSelect(tag = tag == 3 ? 4 : 3);
        ui->InjectMouseDown(b.ScreenOfCell(path.front().first, path.front().second));
        for (size_t i = 1; i < path.size(); ++i)
            ui->InjectMouseMove(b.ScreenOfCell(path[i].first, path[i].second));
        ui->InjectMouseUp(b.ScreenOfCell(path.back().first, path.back().second));
        b.Frame();
    }
    state.counters["stroke_cells"] = static_cast<double>(
        Map::MapEditHistory::Instance().Undo().value_or(Map::MapEditHistory::Step{}).cells.size());
}
BENCHMARK(BM_Stroke100Cells)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A wall of region 9 along one world column bounds the area left of it, about 5,000
// cells on the big map (the whole map on the demo); the cell the fill starts from.
std::pair<int, int> FillArea(int index) {
    Map::GridDataTable& cells = *Map::MapDataManager::Instance().GridDataDictionary;
    if (index == 0)
        return {cells.begin()->second.WordPosX, cells.begin()->second.WordPosY};
    std::vector<int> xs;
    for (const auto& [key, cell] : cells)
        xs.push_back(cell.WordPosX);
    std::sort(xs.begin(), xs.end());
    const int wall = xs[std::min<size_t>(5000, xs.size() - 1)];
    std::pair<int, int> start{};
    for (auto& [key, cell] : cells) {
        if (cell.WordPosX == wall)
            cell.Region = 9;
        if (cell.WordPosX == wall - 1)
            start = {cell.WordPosX, cell.WordPosY};
    }
    return start;
}

void BM_Fill5000Cells(benchmark::State& state) {
    Bench& b = B();
    const int index = static_cast<int>(state.range(0));
    if (!OpenForEdit(state, index))
        return;
    const auto [x, y] = FillArea(index);
    int tag = 3, filled = 0;
    for (auto _ : state) {
        b.scene.view->OnRegionSelect(tag = tag == 3 ? 4 : 3);
        filled = b.scene.view->FillArea(x, y);
        b.Frame();
    }
    state.counters["filled_cells"] = filled;
}
BENCHMARK(BM_Fill5000Cells)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_UndoTheFill(benchmark::State& state) {
    Bench& b = B();
    const int index = static_cast<int>(state.range(0));
    if (!OpenForEdit(state, index))
        return;
    const auto [x, y] = FillArea(index);
    b.scene.view->OnRegionSelect(4);
    const int filled = b.scene.view->FillArea(x, y);
    b.Frame();
    for (auto _ : state) {
        b.scene.view->OnUndoClicked();
        b.Frame();
        state.PauseTiming();
        b.scene.view->OnRedoClicked();
        b.Frame();
        state.ResumeTiming();
    }
    state.counters["filled_cells"] = filled;
}
BENCHMARK(BM_UndoTheFill)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One cell painted and the frame after it, on the painted demo map (5,300 items): a cell
// whose item is there (arg 0) rewrites that item; a cell without one (arg 1) takes an
// item from the pool, which moves it into its layer and makes the panels walk their
// widgets again.
void BM_PaintOneCell(benchmark::State& state) {
    Bench& b = B();
    b.PaintedMap();
    b.scene.view->ClearAllItems();
    b.scene.view->InitMap();
    b.scene.view->verticalScrollBar->SetValue(1);
    const bool fresh = state.range(0) == 1;
    // Treasures are on 200 cells only: the others have no treasure item yet.
    b.scene.view->OnTreasureClicked();
    std::vector<std::pair<int, int>> cells;
    for (const auto& [key, cell] : *Map::MapDataManager::Instance().GridDataDictionary)
        if ((cell.Treasure != 0) != fresh)
            cells.emplace_back(cell.WordPosX, cell.WordPosY);
    b.Frame();
    size_t next = 0;
    Map::GridDataTable& table = *Map::MapDataManager::Instance().GridDataDictionary;
    for (auto _ : state) {
        if (fresh && next == cells.size()) {
            state.PauseTiming();
            b.scene.view->OnCleanAllTreasure();
            b.scene.view->ClearAllItems();
            b.scene.view->InitMap();
            b.Frame();
            next = 0;
            state.ResumeTiming();
        }
        const auto [x, y] = cells[next++ % cells.size()];
        // A value the cell does not hold, one digit long like the others.
        b.scene.view->OnTreasureSelect(table.Find(Map::CellKey(x, y))->Treasure == 6 ? 7 : 6);
        b.scene.view->PaintCell(x, y);
        b.Frame();
    }
    state.SetLabel(fresh ? "a cell without an item" : "a cell with its item");
    state.counters["rebuilt_panels"] = engine::UIDrawer::LastStats().rebuiltPanels;
    state.counters["updated_widgets"] = engine::UIDrawer::LastStats().updatedWidgets;
}
BENCHMARK(BM_PaintOneCell)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_Save(benchmark::State& state) {
    Bench& b = B();
    const int index = static_cast<int>(state.range(0));
    if (!OpenForEdit(state, index))
        return;
    Map::MapDataManager::Instance().MapDictionary = M().dir + "/";
    const auto [x, y] = FillArea(index);
    b.scene.view->OnRegionSelect(4);
    b.scene.view->FillArea(x, y);
    for (auto _ : state)
        b.scene.view->OnSavePopEnd({10 + index, 0});
    state.counters["json_bytes"] =
        static_cast<double>(std::filesystem::file_size(M().dir + "/" + std::to_string(10 + index) + ".json"));
}
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
