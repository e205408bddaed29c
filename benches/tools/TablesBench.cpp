// Table tools throughput: reading, writing and saving into a 10,000-row table, and
// packing 50 tables of 200 KB into the data-model file.
//
//   tables_bench                          Google Benchmark runs
//   tables_bench --fixture DIR N BYTES    writes N table files of about BYTES each
//                                         (used by pack_vs_gzip.sh)
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"
#include "tools/EditorMain.h"
#include "tools/JMMain.h"
#include "tools/SetXML.h"
#include "tools/TxtMain.h"
#include "tools/XMLTable.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

// The column names are also the keys that benchRows fills in, so a column added or renamed here
// needs the same change there.
XMLTempVO benchTemplate() {
    XMLTempVO vo;
    vo.tempName = "Hero";
    vo.showName = "英雄";
    vo.titleList.push_back({.titName = "id", .type = 0, .isKey = 1});
    vo.titleList.push_back({.titName = "name", .type = 1, .isMust = 1});
    vo.titleList.push_back({.titName = "job", .type = 0, .mrValue = "1"});
    vo.titleList.push_back({.titName = "level", .type = 0});
    vo.titleList.push_back({.titName = "skills", .type = 2});
    vo.titleList.push_back({.titName = "pos", .type = 3});
    vo.titleList.push_back({.titName = "desc", .type = 1});
    return vo;
}

// Rows like the designers' tables: small numbers, short CJK names, some lists.
std::vector<ItemDic> benchRows(size_t count, unsigned seed) {
    // The standard fixes this generator's sequence, so the same seed gives the same draws on each
    // run. The rng() calls inside one argument list have no fixed order, though, so which draw
    // lands in which place can differ between compilers.
    std::mt19937 rng(seed);
    const char* words[] = {"火焰", "寒冰", "雷霆", "守护", "疾风", "暗影", "圣光", "大地"};
    std::vector<ItemDic> rows;
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        ItemDic row;
        // Ids are unique and ascending: row 0 gets 1000 and row 9999 gets 10999.
        row["id"] = std::to_string(1000 + i);
        row["name"] = fmt::format("{}{}号", words[rng() % 8], rng() % 100);
        row["job"] = std::to_string(rng() % 5);
        row["level"] = std::to_string(rng() % 60);
        row["skills"] = fmt::format("{},{},{}", rng() % 300, rng() % 300, rng() % 300);
        row["pos"] = fmt::format("{},{}|{},{}", rng() % 64, rng() % 64, rng() % 64, rng() % 64);
        // The double quotes belong to the value, so these rows also hold text that needs escaping
        // inside a double-quoted XML attribute.
        row["desc"] = fmt::format("{}之{} \"{}\"", words[rng() % 8], words[rng() % 8], rng() % 10);
        rows.push_back(std::move(row));
    }
    return rows;
}

// N files of about `bytes` each in dir, named Table0.xml ..., and their templates in
// the template list of dir's parent (the work folder pack checks them against).
std::vector<std::string> writeFixture(const fs::path& dir, size_t n, size_t bytes) {
    fs::create_directories(dir);
    // creatTxt takes no arguments, so the work folder and the template list reach it through these
    // statics. Both are kept here and put back after the call, which leaves the caller's settings
    // as they were.
    const std::string work = EditorMain::WORKURL;
    const auto templates = TxtMain::TEMPJSONLIST;
    TxtMain::TEMPJSONLIST.clear();
    for (size_t i = 0; i < n; ++i) {
        XMLTempVO vo = benchTemplate();
        vo.tempName = fmt::format("Table{}", i);
        TxtMain::TEMPJSONLIST.push_back(vo);
    }
    // The template list goes one level above the tables: for dir/xml the work folder is dir.
    EditorMain::WORKURL = dir.parent_path().string();
    TxtMain::creatTxt();
    EditorMain::WORKURL = work;
    TxtMain::TEMPJSONLIST = templates;
    // Average size of a row, from a sample of 100; the text round the rows is counted in, so file
    // sizes come out approximate. If the sample took 15,000 bytes, a row would count as 150, and
    // 204,800 bytes would make 1,365 rows.
    const size_t rowBytes = XMLTable::text(benchRows(100, 7)).size() / 100;
    std::vector<std::string> files;
    for (size_t i = 0; i < n; ++i) {
        const std::string path = (dir / fmt::format("Table{}.xml", i)).string();
        // The file's index is its seed, so the tables differ in content although the ids start
        // from 1000 in each of them.
        XMLTable::write(path, benchRows(bytes / rowBytes, static_cast<unsigned>(i)));
        files.push_back(path);
    }
    return files;
}

using kestrel::test::TempDir;

void BM_WriteTable10k(benchmark::State& state) {
    TempDir dir("kestrel-tables-bench");
    const auto rows = benchRows(10000, 1);
    const std::string path = (dir / "Hero.xml").string();
    for (auto _ : state)
        XMLTable::write(path, rows);
    // The size is read after the loop, once the file exists. The same rows are written in each
    // pass, so the last size stands for all of them.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WriteTable10k)->Unit(benchmark::kMillisecond);

void BM_ReadTable10k(benchmark::State& state) {
    TempDir dir("kestrel-tables-bench");
    const std::string path = (dir / "Hero.xml").string();
    // The input is written before the loop, so only reading and parsing are timed.
    XMLTable::write(path, benchRows(10000, 1));
    const XMLTempVO vo = benchTemplate();
    for (auto _ : state) {
        auto rows = XMLTable::read(path, vo);
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ReadTable10k)->Unit(benchmark::kMillisecond);

// One editor save into a 10,000-row table: key ordering and the whole file written.
void BM_SaveRowInto10k(benchmark::State& state) {
    TempDir dir("kestrel-tables-bench");
    EditorMain::WORKURL = dir.path().string();
    TxtMain::TEMPJSONLIST = {benchTemplate()};
    // init() gets no arguments, so the folder, the template list and the table name are set before
    // it is called.
    SetXML::TEMPNAME = "Hero";
    SetXML table;
    table.init();
    // The rows go straight into memory after init(), so no file has to be read first.
    table.itemDicList = benchRows(10000, 1);
    for (auto _ : state) {
        // Set again in each pass, so that no pass depends on what saveItem left behind and each
        // one edits an existing row instead of adding one. The number goes with the position in
        // itemDicList: the row at 5000 has id 6000.
        table.chooseId = 5000;
        table.isNew = false;
        if (!table.saveItem(table.itemDicList[5000]))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveRowInto10k)->Unit(benchmark::kMillisecond);

void BM_Pack50Tables200KB(benchmark::State& state) {
    TempDir dir("kestrel-tables-bench");
    const auto files = writeFixture(dir / "xml", 50, 200 * 1024);
    // Summed from the real files, because writeFixture only comes near the size asked for.
    int64_t bytes = 0;
    for (const auto& f : files)
        bytes += static_cast<int64_t>(fs::file_size(f));
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine({.clock = clock});
    for (auto _ : state) {
        // A fresh component for each pass, so no pass starts with the finished state or the file
        // list of the one before. Making and destroying it is part of the measured time.
        auto* jm = engine::GameObject::Create("JMMain")->AddComponent<JMMain>();
        jm->modelPath = (dir / "XMLDataModle.cs").string();
        for (const auto& f : files)
            jm->jmVOList.push_back({f, fs::path(f).stem().string()});
        jm->loadStart();
        // loadStart only begins the work, which moves on as frames are stepped. Both flags are
        // tested, since a failed pack would otherwise keep this loop going.
        while (!jm->isDone && !jm->isFailed)
            engine.StepFrames(1);
        if (jm->isFailed)
            state.SkipWithError("packing failed");
        // Removed at once, so that finished components do not pile up in the engine and get
        // stepped along with the next pass.
        engine::Object::DestroyImmediate(jm->gameObject());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Pack50Tables200KB)->Unit(benchmark::kMillisecond);

// Reading grows with the input alone: one row of N attributes (each checked against the
// others for a repeat), and a template list of about N members. Time per item should
// stay flat from 1x to 100x.
void BM_ReadRowOfAttributes(benchmark::State& state) {
    TempDir dir("kestrel-tables-bench");
    const auto attributes = static_cast<size_t>(state.range(0));
    std::string text = "<xml><item";
    // Writes a0="0" a1="1" and so on. The names are all different, so the search for a repeat
    // finds nothing and has to cover the whole row.
    for (size_t i = 0; i < attributes; ++i)
        text += fmt::format(" a{}=\"{}\"", i, i);
    text += "/></xml>";
    const std::string path = (dir / "Wide.xml").string();
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        auto rows = XMLTable::readAttributes(path);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(attributes));
}
BENCHMARK(BM_ReadRowOfAttributes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadTemplateList(benchmark::State& state) {
    // Nine members a column: the argument / 9 columns make about that many members.
    const auto columns = static_cast<size_t>(state.range(0)) / 9;
    XMLTempVO vo = benchTemplate();
    vo.titleList.clear();
    for (size_t i = 0; i < columns; ++i)
        vo.titleList.push_back({.titName = fmt::format("c{}", i), .showTitName = "列", .type = 0});
    // The static list is needed only to produce the text. It is emptied before the loop, and
    // parseTemplates fills a vector of its own in each pass.
    TxtMain::TEMPJSONLIST = {vo};
    const std::string text = TxtMain::xmlTempListToJosn();
    TxtMain::TEMPJSONLIST.clear();
    for (auto _ : state) {
        std::vector<XMLTempVO> read;
        TxtMain::parseTemplates(text, "txtTemp.work", read);
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadTemplateList)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    // Five arguments with the program's name: --fixture, the folder, the count and the bytes. This
    // is tested before the benchmark library sees the command line. strtoul gives 0 for text that
    // is not a number, so such a count writes no table files.
    if (argc == 5 && std::strcmp(argv[1], "--fixture") == 0) {
        writeFixture(argv[2], std::strtoul(argv[3], nullptr, 10), std::strtoul(argv[4], nullptr, 10));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
