// The table editor's own code on 10,000 rows, without a window or GL: opening a table
// (the template list read, the rows read, the referenced table's rows and the table
// check), filtering it (the type filter, then a text search), saving one changed row
// (ordering, writing, and keeping the step for undo) and undoing that save.
//
//   build-release/bin/setxml_bench --benchmark_min_time=0.5
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"
#include "tools/EditorMain.h"
#include "tools/SetXML.h"
#include "tools/TxtMain.h"
#include "tools/XMLTable.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

constexpr int kRows = 10000;

XMLTempVO hero() {
    XMLTempVO vo;
    vo.tempName = "Hero";
    vo.showName = "英雄";
    vo.isCreatType = 1;
    vo.typeName = "job";
    vo.typeNum = 3;
    vo.typeDic["1"] = "战士";
    vo.typeDic["2"] = "法师";
    vo.typeDic["3"] = "射手";
    vo.titleList.push_back({.titName = "id", .type = 0, .isKey = 1});
    vo.titleList.push_back({.titName = "name", .type = 1, .isMust = 1});
    vo.titleList.push_back({.titName = "job", .type = 0});
    vo.titleList.push_back({.titName = "level", .type = 0});
    vo.titleList.push_back({.titName = "speed", .type = 4});
    vo.titleList.push_back({.titName = "main", .type = 0, .biaoName = "Skill"});
    vo.titleList.push_back({.titName = "skills", .type = 2, .biaoName = "Skill", .isMore = 1});
    vo.titleList.push_back({.titName = "pos", .type = 2});
    return vo;
}

XMLTempVO skill() {
    XMLTempVO vo;
    vo.tempName = "Skill";
    vo.showName = "技能";
    vo.titleList.push_back({.titName = "id", .type = 0, .isKey = 1});
    vo.titleList.push_back({.titName = "name", .type = 1, .isMust = 1});
    return vo;
}

struct Fixture {
    kestrel::test::TempDir root{"kestrel-setxml-bench"};

    Fixture() {
        engine::Log::SetStderrEnabled(false);
        EditorMain::WORKURL = (root / "work").string();
        TxtMain::TEMPJSONLIST = {hero(), skill()};
        TxtMain::creatTxt();
        fs::create_directories(root / "work" / "xml");
        std::vector<ItemDic> skills, heroes;
        for (int r = 0; r < 500; ++r) {
            ItemDic row;
            row["id"] = std::to_string(r + 1);
            row["name"] = fmt::format("技能{}", r);
            skills.push_back(std::move(row));
        }
        for (int r = 0; r < kRows; ++r) {
            ItemDic row;
            row["id"] = std::to_string(r + 1);
            row["name"] = fmt::format("英雄{}", r);
            row["job"] = std::to_string(r % 3 + 1);
            row["level"] = std::to_string(r % 60);
            row["speed"] = fmt::format("{}.5", r % 9);
            row["main"] = std::to_string(r % 500 + 1);
            row["skills"] = fmt::format("{}_{}", r % 500 + 1, (r * 7) % 500 + 1);
            row["pos"] = fmt::format("{},{}", r % 64, r % 32);
            heroes.push_back(std::move(row));
        }
        XMLTable::write((root / "work" / "xml" / "Skill.xml").string(), skills);
        XMLTable::write((root / "work" / "xml" / "Hero.xml").string(), heroes);
        SetXML::TEMPNAME = "Hero";
    }
};

Fixture& F() {
    static Fixture fixture;
    return fixture;
}

// What the editor does when it opens a table.
void Open(SetXML& table) {
    TxtMain::TEMPJSONLIST.clear();
    TxtMain::readFile();
    table.init();
    table.setGLDic();
    benchmark::DoNotOptimize(table.checkRows());
}

void BM_OpenTable10000(benchmark::State& state) {
    F();
    size_t rows = 0, faults = 0;
    for (auto _ : state) {
        SetXML table;
        Open(table);
        rows = table.itemDicList.size();
        faults = table.rowFaults.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["faults"] = static_cast<double>(faults);
}
BENCHMARK(BM_OpenTable10000)->Unit(benchmark::kMillisecond);

void BM_FilterTable10000(benchmark::State& state) {
    F();
    SetXML table;
    Open(table);
    size_t byType = 0, bySearch = 0;
    for (auto _ : state) {
        table.typeKey = "2";
        table.search.clear();
        byType = table.showList().size();
        table.typeKey = "-1";
        table.search = "英雄99";
        bySearch = table.showList().size();
    }
    state.counters["by_type"] = static_cast<double>(byType);
    state.counters["by_search"] = static_cast<double>(bySearch);
}
BENCHMARK(BM_FilterTable10000)->Unit(benchmark::kMillisecond);

// One changed value saved (the whole file written, the step kept for undo), then undone.
void BM_SaveAndUndoOneRow10000(benchmark::State& state) {
    F();
    SetXML table;
    Open(table);
    int n = 0;
    for (auto _ : state) {
        table.chooseId = 5000;
        table.isNew = false;
        ItemDic row = table.itemDicList[5000];
        row["level"] = std::to_string(n++ % 60);
        if (!table.saveItem(row) || !table.undo()) {
            state.SkipWithError(table.lastError.c_str());
            break;
        }
    }
    state.counters["file_kb"] =
        static_cast<double>(fs::file_size(F().root / "work" / "xml" / "Hero.xml")) / 1024;
}
BENCHMARK(BM_SaveAndUndoOneRow10000)->Unit(benchmark::kMillisecond);

void BM_SaveOneRow10000(benchmark::State& state) {
    F();
    SetXML table;
    Open(table);
    int n = 0;
    for (auto _ : state) {
        table.chooseId = 5000;
        table.isNew = false;
        ItemDic row = table.itemDicList[5000];
        row["level"] = std::to_string(n++ % 60);
        if (!table.saveItem(row)) {
            state.SkipWithError(table.lastError.c_str());
            break;
        }
    }
    state.counters["undo_steps"] = static_cast<double>(table.undoCount());
}
BENCHMARK(BM_SaveOneRow10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
