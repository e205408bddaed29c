// The whole-table check on 10 tables that refer to each other (each row one single and
// one multiple reference, an int and an int-array cell), at 10,000 to 100,000 rows a
// table. Time per row should stay flat from the smallest to the largest.
//
//   table_check_bench --benchmark_filter=BM_CheckTenTables/100000
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"
#include "tools/TableCheck.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

// More than two tables, so that a table's references, to the next table and to the one after that,
// never lead back to the table itself.
constexpr size_t kTables = 10;

std::vector<XMLTempVO> templates() {
    std::vector<XMLTempVO> list;
    for (size_t t = 0; t < kTables; ++t) {
        XMLTempVO vo;
        vo.tempName = fmt::format("T{}", t);
        vo.showName = vo.tempName;
        vo.titleList.push_back({.titName = "id", .type = 0, .isKey = 1});
        vo.titleList.push_back({.titName = "name", .type = 1, .isMust = 1});
        vo.titleList.push_back({.titName = "level", .type = 0});
        // The target wraps round: T9 refers to T0 here and to T1 through skills, so the references
        // form a ring and no table goes without others pointing at it.
        vo.titleList.push_back(
            {.titName = "main", .type = 0, .biaoName = fmt::format("T{}", (t + 1) % kTables)});
        vo.titleList.push_back(
            {.titName = "skills", .type = 2, .biaoName = fmt::format("T{}", (t + 2) % kTables), .isMore = 1});
        vo.titleList.push_back({.titName = "pos", .type = 2});
        list.push_back(vo);
    }
    return list;
}

// A work folder with `rows` rows in each table, every reference naming an existing row.
struct Fixture {
    explicit Fixture(size_t rows) {
        fs::create_directories(dir / "xml");
        for (size_t t = 0; t < kTables; ++t) {
            std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xml>\n";
            // Ids run from 1 to rows, and each reference is taken modulo rows plus 1, so it stays
            // in that range. At 10,000 rows, r = 5 gives id 6, main 36 and skills 16_26_56.
            // Referenced ids are joined by underscores, the plain pos numbers by a comma.
            for (size_t r = 0; r < rows; ++r)
                text += fmt::format(
                    "<item id=\"{}\" name=\"名字{}\" level=\"{}\" main=\"{}\" skills=\"{}_{}_{}\" "
                    "pos=\"{},{}\"/>\n",
                    r + 1, r, r % 60, (r * 7) % rows + 1, (r * 3) % rows + 1, (r * 5) % rows + 1,
                    (r * 11) % rows + 1, r % 64, r % 32);
            text += "</xml>\n";
            // The stream is a temporary, so the file is flushed and closed by the end of this
            // statement, before a check reads it.
            std::ofstream(dir / "xml" / fmt::format("T{}.xml", t), std::ios::binary) << text;
        }
    }
    // A member is initialised before the constructor's body runs, so the folder is there when the
    // body writes into it.
    kestrel::test::TempDir dir{"kestrel-check-bench"};
};

void BM_CheckTenTables(benchmark::State& state) {
    const auto rows = static_cast<size_t>(state.range(0));
    // Google Benchmark may call this function several times for one size while it settles the
    // iteration count. Keeping the fixtures between calls means the files are written once per
    // size, outside the timed loop.
    static std::map<size_t, std::unique_ptr<Fixture>> fixtures;
    auto& fixture = fixtures[rows];
    if (!fixture)
        fixture = std::make_unique<Fixture>(rows);
    const std::vector<XMLTempVO> list = templates();
    for (auto _ : state) {
        const std::vector<TableFault> faults = TableCheck::checkWork(list, fixture->dir.path().string());
        // The rows are built to refer only to existing ids, so a fault ends the run with its text
        // instead of giving a time for different work.
        if (!faults.empty()) {
            state.SkipWithError(faults.front().text().c_str());
            break;
        }
        benchmark::DoNotOptimize(faults);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows * kTables));
}
BENCHMARK(BM_CheckTenTables)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
