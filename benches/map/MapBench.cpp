// The map of a 1920 × 1080 picture with 60 × 30 cells (2,546 cells on a 67 × 38 grid, laid
// out as the map view lays out a new map), painted at random with a fixed seed: writing
// and reading its map file, and road searches between random cells of it and of the maps
// of pictures 2, 4 and 8 times as wide and high.
#include "map/AStarRoadSeeker.h"
#include "map/CellKey.h"
#include "map/MapData.h"
#include "map/MapFile.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

namespace {

constexpr int kPictureWidth = 1920, kPictureHeight = 1080, kCellWidth = 60, kCellHeight = kCellWidth / 2;

Map::MapData PaintedMap(int scale) {
    std::mt19937 random(20261223);
    const auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
    Map::MapData map;
    map.GridWidth = kCellWidth;
    map.GridHeight = kCellHeight;
    const float w = kCellWidth, h = kCellHeight;
    const int cols = (scale * kPictureWidth / kCellWidth) * 2 + 3,
              rows = scale * kPictureHeight / kCellHeight + 2;
    for (int gx = 0; gx < cols; ++gx)
        for (int gy = 0; gy < rows; ++gy) {
            // Grid point → centre point → world point, in single precision.
            const float cx = std::floor(static_cast<float>(gx) * (kCellWidth / 2));
            const float cy =
                std::floor(static_cast<float>(gy) * h + std::fmod(static_cast<float>(gx), 2.0f) * h * 0.5f);
            Map::GridData cell;
            cell.WordPosX = static_cast<int>(std::floor(cx / w + cy / h));
            cell.WordPosY = static_cast<int>(std::floor(cy / h - cx / w));
            cell.Land = chance(12) ? 2 + static_cast<int>(random() % 2) : chance(30) ? 1 : 0;
            cell.Region = 1 + (gx / 9) + (gy / 10) * 8;
            if (chance(10))
                cell.Area = 1 + static_cast<int>(random() % 12);
            if (chance(5))
                cell.Treasure = 1 + static_cast<int>(random() % 8);
            if (chance(3)) {
                cell.Touch = 1 + static_cast<int>(random() % 11);
                cell.TouchId = 1000 + static_cast<int>(random() % 9000);
                cell.Extra = chance(50) ? "gate_a" : "副本_入口";
            }
            (*map.GridDataDictionary)[Map::CellKey(cell.WordPosX, cell.WordPosY)] = cell;
        }
    for (int region = 1; region <= 32; ++region) {
        Map::RegionData& settings = (*map.RegionDataDictionary)[std::to_string(region)];
        for (int kind = 0; kind < 7; ++kind) {
            settings.RefreshCount[std::to_string(kind)] = kind;
            settings.RefreshProbability[std::to_string(kind)] = {"1001_50", "1002_30", "1003_20"};
        }
    }
    return map;
}

const Map::MapData& TheMap(int scale = 1) {
    static std::map<int, Map::MapData> maps;
    auto it = maps.find(scale);
    if (it == maps.end())
        it = maps.emplace(scale, PaintedMap(scale)).first;
    return it->second;
}

void BM_WriteMapText(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = TheMap().ToMapSaveData().ToJson();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["cells"] = static_cast<double>(TheMap().GridDataDictionary->size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteMapText)->Unit(benchmark::kMicrosecond);

void BM_ReadMapText(benchmark::State& state) {
    const std::string text = TheMap().ToMapSaveData().ToJson();
    for (auto _ : state) {
        Map::MapData map = Map::MapData::AnalysisMapData(text);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_ReadMapText)->Unit(benchmark::kMicrosecond);

// Through a file in the temporary directory; the write is synced to disk before it
// replaces the old file.
void BM_WriteAndReadMapFile(benchmark::State& state) {
    const kestrel::test::TempDir dir("kestrel-map-bench");
    const std::string path = (dir / "map.json").string();
    for (auto _ : state) {
        Map::MapFile::Write(TheMap(), path);
        Map::MapData map = Map::MapFile::Read(path);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_WriteAndReadMapFile)->Unit(benchmark::kMicrosecond);

// A map file with N regions, read: time per region should stay flat from 1x to 100x.
void BM_ReadMapOfRegions(benchmark::State& state) {
    Map::MapData map;
    map.GridWidth = kCellWidth;
    map.GridHeight = kCellHeight;
    for (int64_t i = 0; i < state.range(0); ++i) {
        Map::RegionData& region = (*map.RegionDataDictionary)[std::to_string(i + 1)];
        region.RefreshCount["0"] = 3;
        region.RefreshProbability["0"] = {"1001_50", "1002_50"};
    }
    const std::string text = map.ToMapSaveData().ToJson();
    for (auto _ : state) {
        Map::MapData read = Map::MapData::AnalysisMapData(text);
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadMapOfRegions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr int kSearches = 10000;

std::vector<std::pair<std::string, std::string>> RandomPairs(int scale = 1) {
    std::vector<std::string> keys;
    for (const auto& [key, cell] : *TheMap(scale).GridDataDictionary)
        keys.push_back(key);
    std::mt19937 random(7);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < kSearches; ++i)
        pairs.emplace_back(keys[random() % keys.size()], keys[random() % keys.size()]);
    return pairs;
}

// The search alone, on one node table, on the demo map (scale 1) and on maps 2, 4 and 8
// times as wide and high; the step limit holds every search to 49 expansions, so the
// larger maps differ in fewer targets reached and cells spread over more memory. A
// search only reads nodes it has written itself, so the table needs no reset between
// searches.
void BM_SeekPath(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const auto pairs = RandomPairs(scale);
    auto nodes =
        std::make_shared<Map::RoadNodeTable>(Map::RoadNode::MakeTable(*TheMap(scale).GridDataDictionary));
    size_t i = 0, reached = 0, routeNodes = 0;
    for (auto _ : state) {
        const auto& [from, to] = pairs[i++ % pairs.size()];
        Map::AStarRoadSeeker seeker(nodes);
        std::vector<Map::RoadNode*> route;
        reached += seeker.SeekPath(false, &nodes->at(from), &nodes->at(to), route) ==
                   Map::AStarRoadSeeker::Result::Reachable;
        routeNodes += route.size();
    }
    state.counters["reached%"] = 100.0 * static_cast<double>(reached) / static_cast<double>(i);
    state.counters["route"] = static_cast<double>(routeNodes) / static_cast<double>(i);
    state.counters["cells"] = static_cast<double>(nodes->size());
}
BENCHMARK(BM_SeekPath)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(kSearches)
    ->Unit(benchmark::kMicrosecond);

// Searches with no step limit to speak of (hot-fix code may set one), walking from the
// cell at the middle of the map to a mountain in a corner: the target cannot be entered,
// so the search expands every cell it can reach and the open list grows to the length of
// the search front.
void BM_SeekPathUnlimited(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    auto nodes =
        std::make_shared<Map::RoadNodeTable>(Map::RoadNode::MakeTable(*TheMap(scale).GridDataDictionary));
    std::vector<Map::RoadNode*> passable, blocked;
    for (auto& [key, node] : *nodes)
        (node.Pass ? passable : blocked).push_back(&node);
    const auto byPosition = [](const Map::RoadNode* a, const Map::RoadNode* b) {
        return std::pair(a->Cx + a->Cy, a->Cx) < std::pair(b->Cx + b->Cy, b->Cx);
    };
    std::sort(passable.begin(), passable.end(), byPosition);
    Map::RoadNode* from = passable[passable.size() / 2];
    Map::RoadNode* to = *std::min_element(blocked.begin(), blocked.end(), byPosition);
    size_t expanded = 0;
    for (auto _ : state) {
        Map::AStarRoadSeeker seeker(nodes);
        seeker.maxStep = 1 << 30;
        std::vector<Map::RoadNode*> route;
        benchmark::DoNotOptimize(seeker.SeekPath(false, from, to, route));
        expanded = seeker._closeList.size();
    }
    state.counters["expanded"] = static_cast<double>(expanded);
}
BENCHMARK(BM_SeekPathUnlimited)->ArgName("scale")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// What one click of the walking preview costs: a fresh node table from the map, a new
// seeker, one search.
void BM_WalkingPreviewClick(benchmark::State& state) {
    const auto pairs = RandomPairs();
    size_t i = 0;
    for (auto _ : state) {
        const auto& [from, to] = pairs[i++ % pairs.size()];
        auto nodes =
            std::make_shared<Map::RoadNodeTable>(Map::RoadNode::MakeTable(*TheMap().GridDataDictionary));
        Map::AStarRoadSeeker seeker(nodes);
        std::vector<Map::RoadNode*> route;
        benchmark::DoNotOptimize(seeker.SeekPath(false, &nodes->at(from), &nodes->at(to), route));
    }
}
BENCHMARK(BM_WalkingPreviewClick)->Iterations(kSearches)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
