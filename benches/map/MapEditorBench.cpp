// The map editor's view on a 1920 x 1080 picture with 60 x 30 cells (2,546 cells), headless
// on the machine's GL: laying the map out (InitMap) with every pooled item in use (5,300:
// terrain on every cell, regions, fixed points, areas and treasures on some), a painting
// drag across 100 cells with the frame drawn after each, one frame of the full map, and a
// walking preview's road search with its route set-up.
//
//   build-release/bin/map_editor_bench --benchmark_min_time=0.2
#include "map/CellKey.h"
#include "map/MapDataManager.h"
#include "map/editor/MapEditHistory.h"
#include "map/editor/MapEditorScene.h"
#include "map/editor/MapEditorView.h"
#include "tests/support/HeadlessEngine.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIWidget.h"

#include <benchmark/benchmark.h>

#include <memory>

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

} // namespace

BENCHMARK_MAIN();
