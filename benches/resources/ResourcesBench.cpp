// Resource loading through ResLoader on real bundles: 1,000 assets over 50 bundles,
// each bundle depending on up to two earlier ones. Synchronous loads report µs per
// asset; asynchronous loads report the frames (each frame waits for the content
// thread to catch up) and the time until every callback ran;
// ReleaseAll is timed on a loader holding 1,000 records.
//
//   resources_bench --benchmark_counters_tabular=true
#include "engine/content/AssetBundle.h"
#include "engine/content/BundleBuilder.h"
#include "engine/content/ContentWorker.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "resources/ResLoader.h"
#include "resources/ResMgr.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
// 50 bundles of 20 assets make the 1,000 loads. kAssets has to equal the number of entries in
// Content::assets, because BM_AsyncLoad keeps stepping until that many callbacks have run.
constexpr int kBundles = 50;
constexpr int kAssetsPerBundle = 20;
constexpr int kAssets = kBundles * kAssetsPerBundle;

// The constructor writes one prefab file per asset and a content.json naming them, builds the
// bundles from it, and makes the folder above the built bundles the persistent data path.
struct Content {
    kestrel::test::TempDir root{"kestrel-resbench"};
    std::vector<std::pair<std::string, std::string>> assets; // bundle, asset

    Content() {
        engine::Log::SetStderrEnabled(false);
        engine::RegisterCoreComponents();
        nlohmann::json doc{{"bundles", nlohmann::json::array()}};
        for (int b = 0; b < kBundles; ++b) {
            // The group is b % 5, so bundle 12 is "group2/bundle12". The dependency names below
            // must repeat this formula, or they would name bundles that don't exist.
            const std::string name = fmt::format("group{}/bundle{}", b % 5, b);
            nlohmann::json deps = nlohmann::json::array();
            if (b >= 1)
                deps.push_back(fmt::format("group{}/bundle{}", (b - 1) % 5, b - 1));
            // Bundle 12 depends on bundles 11 and 5, bundles 1 to 6 only on the one before, and
            // bundle 0 on none. Pointing only backwards rules out cycles, and the b - 1 links
            // chain all 50, so loading from the last bundle reaches every other.
            if (b >= 7)
                deps.push_back(fmt::format("group{}/bundle{}", (b - 7) % 5, b - 7));
            nlohmann::json list = nlohmann::json::array();
            for (int a = 0; a < kAssetsPerBundle; ++a) {
                const std::string asset = fmt::format("Obj_{}_{}", b, a);
                const std::string file = fmt::format("src/{}.prefab", asset);
                nlohmann::json prefab{
                    {"objects",
                     {{{"id", 1},
                       {"name", asset},
                       {"position", {a, b, 0}},
                       {"children", {{{"id", 2}, {"name", "Body"}}, {{"id", 3}, {"name", "Fx"}}}}}}}};
                fs::create_directories(root / "src");
                // The temporary stream closes at the end of the statement, so the file is complete
                // before the builder runs.
                std::ofstream(root / file) << prefab.dump();
                list.push_back({{"name", asset}, {"type", "prefab"}, {"file", file}});
                assets.emplace_back(name, asset);
            }
            doc["bundles"].push_back({{"name", name}, {"dependencies", deps}, {"assets", list}});
        }
        std::ofstream(root / "content.json") << doc.dump();
        engine::BundleBuilder::Build((root / "content.json").string(), (root / "data/ABResources").string());
        engine::Paths::Configure({.persistentDataPath = (root / "data").string()});
    }
};

// Built on the first call. Each benchmark calls this ahead of its loop, which keeps the file
// writing and bundle building out of the timings.
Content& TheContent() {
    static Content content;
    return content;
}

// Run between iterations, after the loader's ReleaseAll and with the timer paused, so that the
// next iteration doesn't start with bundles or list entries left by the last.
void Reset() {
    engine::AssetBundle::UnloadAllAssetBundles();
    CoolFramework::ResMgr::Instance().LoadedResList.clear();
}

void BM_SyncLoad(benchmark::State& state) {
    auto& content = TheContent();
    for (auto _ : state) {
        CoolFramework::ResLoader loader;
        for (const auto& [bundle, asset] : content.assets)
            benchmark::DoNotOptimize(loader.LoadSync<engine::Prefab>(bundle, asset));
        state.PauseTiming();
        loader.ReleaseAll();
        Reset();
        state.ResumeTiming();
    }
    // Shown as time per asset (the rate inverted).
    state.counters["per_asset"] =
        benchmark::Counter(static_cast<double>(kAssets) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SyncLoad)->Unit(benchmark::kMillisecond);

void BM_AsyncLoad(benchmark::State& state) {
    auto& content = TheContent();
    // Engine time moves only through Advance, by 1/60 s before each step, whatever the real
    // duration of a frame.
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine({.clock = clock});
    double frames = 0;
    for (auto _ : state) {
        CoolFramework::ResLoader loader;
        int done = 0;
        // The callback holds done by reference, so the loop below must see all 1,000 calls before
        // done goes out of scope. It counts calls without checking the prefab.
        for (const auto& [bundle, asset] : content.assets)
            loader.LoadAsync<engine::Prefab>(bundle, asset, [&](engine::Prefab*) { ++done; });
        int n = 0;
        // A frame ends when the content thread has caught up, so frames counts the
        // frames a load spans (the dependency chain), not how fast the loop spins.
        while (done < kAssets) {
            engine::ContentWorker::WaitIdle();
            clock->Advance(1.0 / 60);
            engine.Step();
            ++n;
        }
        frames += n;
        state.PauseTiming();
        loader.ReleaseAll();
        Reset();
        state.ResumeTiming();
    }
    // Mean per iteration: three iterations of 40 frames each give 120 / 3 = 40.
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
}
// Wall-clock time, since the main thread's CPU time would leave out the work of the content
// thread.
BENCHMARK(BM_AsyncLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReleaseAll(benchmark::State& state) {
    auto& content = TheContent();
    for (auto _ : state) {
        state.PauseTiming();
        CoolFramework::ResLoader loader;
        for (const auto& [bundle, asset] : content.assets)
            loader.LoadSync<engine::Prefab>(bundle, asset);
        state.ResumeTiming();
        loader.ReleaseAll();
        state.PauseTiming();
        Reset();
        // The timer must be running again when the iteration ends, as the next one begins by
        // pausing it. The loader's destructor therefore falls inside the timing, but after
        // ReleaseAll.
        state.ResumeTiming();
    }
    state.counters["records"] = kAssets;
}
BENCHMARK(BM_ReleaseAll)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
