// The table editor scene on a table of 5,000 rows x 20 columns, headless on the
// machine's GL at 1920 x 1080: opening it (building the scene, reading the table and the
// first drawn frame), a frame while its row list scrolls, and saving it after one
// changed value through the save button's handler, beside writing the same XML with
// pugixml directly (the "ratio" counter).
//
//   build-release/bin/setxml_scene_bench --benchmark_min_time=0.5
#include "tests/support/HeadlessEngine.h"
#include "tests/support/TempDir.h"
#include "tools/EditorMain.h"
#include "tools/TxtMain.h"
#include "tools/XMLTable.h"
#include "tools/scenes/SetXMLScene.h"
#include "tools/scenes/SetXMLSceneTitObj.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIWidget.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

// Generates one large table, opens it in the editor scene and times opening, scrolling and saving.
// A single Bench owns the temporary folder, the device, the engine and the current scene; B()
// builds it on first use and the benchmarks share it, each opening the scene afresh. Frame() is
// their common unit of work: step the engine, draw, present and wait for the drawing to finish.
// Saves change the table file on disk, so a later run opens what an earlier one wrote.
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRows = 5000, kColumns = 20;

// After the isKey and isMust columns, the type follows from the position: multiples of 3 get 2,
// the rest c % 2. So c2 is 0, c3 is 2, c4 is 0 and c5 is 1. bigRows picks its values by these
// types.
XMLTempVO bigTemplate() {
    XMLTempVO vo;
    vo.tempName = "Big";
    vo.showName = "大表";
    vo.titleList.push_back({.titName = "id", .type = 0, .isKey = 1});
    vo.titleList.push_back({.titName = "name", .type = 1, .isMust = 1});
    for (int c = 2; c < kColumns; ++c)
        vo.titleList.push_back({.titName = fmt::format("c{}", c), .type = c % 3 == 0 ? 2 : c % 2});
    return vo;
}

// Values depend on r alone, so repeated calls give equal rows. Row 2500 has id 3500, 75 in the
// other type 0 columns (2500 % 97), 1,3,4 in the type 2 columns and a quoted 20 in the remaining
// text columns, where the quotes give the XML writers something to escape. The names id and name
// are tested before the type because their types are shared with other columns.
std::vector<ItemDic> bigRows(const XMLTempVO& vo) {
    std::vector<ItemDic> rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        ItemDic row;
        for (const TitleVO& tit : vo.titleList)
            row[tit.titName] = tit.titName == "id"     ? std::to_string(1000 + r)
                               : tit.titName == "name" ? fmt::format("名字{}", r)
                               : tit.type == 2         ? fmt::format("{},{},{}", r % 7, r % 11, r % 13)
                               : tit.type == 0         ? std::to_string(r % 97)
                                                       : fmt::format("文本 \"{}\"", r % 31);
        rows.push_back(std::move(row));
    }
    return rows;
}

struct Bench {
    kestrel::test::TempDir root{"kestrel-setxml-bench"};
    std::unique_ptr<engine::GfxDevice> device;
    std::unique_ptr<engine::Engine> engine;
    SetXMLScene::Built built;
    XMLTempVO vo = bigTemplate();

    Bench() {
        engine::Log::SetStderrEnabled(false);
        EditorMain::WORKURL = (root / "work").string();
        TxtMain::TEMPJSONLIST = {vo};
        TxtMain::creatTxt();
        fs::create_directories(root / "work" / "xml");
        XMLTable::write(TablePath(), bigRows(vo));
        SetXML::TEMPNAME = vo.tempName;
        device = kestrel::test::HeadlessDevice(kWidth, kHeight);
        engine = kestrel::test::ManualClockEngine(kWidth, kHeight);
    }
    ~Bench() {
        Close();
        engine.reset();
        device.reset();
    }
    std::string TablePath() const { return (root / "work" / "xml" / "Big.xml").string(); }

    void Open() {
        Close();
        built = SetXMLScene::Create(kWidth, kHeight);
    }
    // May be called twice in a row: clearing built empties the root, so the second call destroys
    // nothing, and no pointer to the dead scene is kept.
    void Close() {
        if (built.ui.root)
            engine::Object::DestroyImmediate(built.ui.root);
        built = {};
    }
    // One frame, drawn and finished.
    void Frame() {
        engine->StepFrames(1);
        // Resetting before each draw makes the draw_calls counter describe the last frame instead
        // of a sum over the loop.
        engine::Graphics::ResetStats();
        engine::Camera::RenderAll();
        device->Present();
        engine::Graphics::Finish();
    }
};

Bench& B() {
    static Bench bench;
    return bench;
}

void BM_OpenTable5000x20ToFirstFrame(benchmark::State& state) {
    Bench& b = B();
    for (auto _ : state) {
        // Destroying the previous scene stays out of the measured time; the Close() inside Open()
        // then finds nothing left.
        state.PauseTiming();
        b.Close();
        state.ResumeTiming();
        b.Open();
        b.Frame();
    }
    state.counters["rows"] = static_cast<double>(b.built.scene->shownRows().size());
    state.counters["row_buttons"] = static_cast<double>(b.built.scene->rowButtons().size());
    state.counters["widgets"] = static_cast<double>(engine::UIWidget::All().size());
    state.counters["draw_calls"] = engine::Graphics::Stats().drawCalls;
}
// Wall time is used because waiting for the GPU barely shows in the CPU time of this thread.
BENCHMARK(BM_OpenTable5000x20ToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollRowListFrame(benchmark::State& state) {
    Bench& b = B();
    b.Open();
    b.Frame();
    SetXMLScene* scene = b.built.scene;
    // Ten rows a frame, down to the end and back.
    float step = -10.0f * SetXMLScene::RowHeight / scene->itemTable->scrollWheelFactor;
    const float end = static_cast<float>(kRows * SetXMLScene::RowHeight) - 900;
    float scrolled = 0;
    for (auto _ : state) {
        scene->itemTable->Scroll(step);
        // step is negative on the way down, so subtracting makes scrolled grow by ten row heights
        // a frame, about 500 frames from top to end.
        scrolled -= step * scene->itemTable->scrollWheelFactor;
        // Turns round one step outside the range; the next step leads back inside, so the
        // direction does not flip on every frame.
        if (scrolled > end || scrolled < 0)
            step = -step;
        b.Frame();
    }
    state.counters["row_buttons"] = static_cast<double>(scene->rowButtons().size());
}
BENCHMARK(BM_ScrollRowListFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows written with pugixml: a document of item elements saved to the file.
void WriteWithPugixml(const std::string& path, const std::vector<ItemDic>& rows) {
    pugi::xml_document doc;
    // Appended before the root element, because an XML declaration has to open the document.
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node xml = doc.append_child("xml");
    for (const ItemDic& row : rows) {
        pugi::xml_node item = xml.append_child("item");
        for (const auto& [name, value] : row)
            item.append_attribute(name.c_str()) = value.c_str();
    }
    // One element a line, no indentation: the layout the table files have.
    doc.save_file(path.c_str(), "", pugi::format_default, pugi::encoding_utf8);
}

void BM_SaveAfterOneChange(benchmark::State& state) {
    Bench& b = B();
    b.Open();
    b.Frame();
    SetXMLScene* scene = b.built.scene;
    const std::string pugiPath = (b.root / "pugixml.xml").string();
    double pugiSeconds = 0, saveSeconds = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The row is selected and its field looked up again in each iteration, so no pointer is
        // held across the frames stepped below.
        scene->selectRow(2500);
        auto* level = dynamic_cast<Tit1ObjClass*>(scene->titObjs.at(3).Get());
        level->v->SetValue(std::to_string(n % 97));
        state.ResumeTiming();
        // Timed by hand as well, so that save and pugixml are compared on the same clock, without
        // the cost of pausing and resuming.
        const auto saveStart = std::chrono::steady_clock::now();
        scene->saveBtnHandler();
        saveSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - saveStart).count();
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        // Runs after the save on the scene's own list, with the benchmark's timer paused, so it
        // adds nothing to the reported time.
        WriteWithPugixml(pugiPath, scene->table.itemDicList);
        pugiSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++n;
        b.engine->StepFrames(70); // the editor's reload, a second later
        state.ResumeTiming();
    }
    state.counters["pugixml_ms"] = pugiSeconds * 1000 / n;
    state.counters["file_kb"] = static_cast<double>(fs::file_size(b.TablePath())) / 1024;
    state.counters["pugixml_kb"] = static_cast<double>(fs::file_size(pugiPath)) / 1024;
    state.counters["save_ms"] = saveSeconds * 1000 / n;
    // Both sums cover the same n iterations, so n cancels out: 30 ms a save against 20 ms for
    // pugixml gives 1.5.
    state.counters["ratio"] = saveSeconds / pugiSeconds;
}
BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
