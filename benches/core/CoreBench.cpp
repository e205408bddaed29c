// Frame-loop costs: per-behaviour Update, prefab instantiation, task resumption.
//   scripts/bench.sh core_bench
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Measures frame-loop work on a simulated clock. Each benchmark builds its own BenchEngine, which
// registers the component types and then creates the engine; Frame moves the clock and runs one
// step. Spinner is the near-empty load: its Update is one addition, so the time measured is mostly
// the engine's own. Set-up stays outside the timed loop or between PauseTiming and ResumeTiming.
class Spinner : public Behaviour {
public:
    float angle = 0;
    void Update() override { angle += 1.0f; }
    void Fields(FieldArchive& a) override {
        Behaviour::Fields(a);
        // The key must match the "angle" entry that FiftyObjectPrefab writes under "fields".
        a.Field("angle", angle);
    }
};

struct BenchEngine {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Engine> engine;
    BenchEngine() {
        Log::SetStderrEnabled(false);
        RegisterCoreComponents();
        // The prefab text names its components by this string, so the registration has to come
        // before a prefab is instantiated.
        ComponentRegistry::Register<Spinner>("Spinner");
        engine = std::make_unique<Engine>(EngineConfig{.clock = clock});
    }
    // The clock moves before the step, so the step sees 1/60 s (about 16.7 ms) go by, however long
    // the real frame took.
    void Frame() {
        clock->Advance(1.0 / 60);
        engine->Step();
    }
};

void BM_Update10kBehaviours(benchmark::State& state) {
    BenchEngine b;
    for (int i = 0; i < 10000; ++i)
        GameObject::Create("s")->AddComponent<Spinner>();
    // One untimed frame keeps first-frame work for the new behaviours out of the figure.
    b.Frame();
    for (auto _ : state)
        b.Frame();
    // Rate plus invert gives time / (10000 × iterations): frames of 50 µs come out as 5e-9 s,
    // shown as 5n.
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Update10kBehaviours)->Unit(benchmark::kMicrosecond);

// The root has id 1 and the 49 children ids 2 to 50, so ids stay unique and the total is 50
// objects.
std::string FiftyObjectPrefab() {
    SceneDocument::Json root = {{"id", 1}, {"name", "Hero"}};
    SceneDocument::Json children = SceneDocument::Json::array();
    for (int i = 0; i < 49; ++i)
        children.push_back({{"id", i + 2},
                            {"name", "part" + std::to_string(i)},
                            {"position", {i, 0, 0}},
                            {"components", {{{"type", "Spinner"}, {"fields", {{"angle", i}}}}}}});
    root["children"] = children;
    return SceneDocument::Json{{"objects", {root}}}.dump();
}

void BM_Instantiate50ObjectPrefab1000Times(benchmark::State& state) {
    BenchEngine b;
    auto prefab = Prefab::FromText("Hero", FiftyObjectPrefab(), "hero.prefab");
    GameObject* parent = GameObject::Create("Parent");
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            prefab->Instantiate(parent->transform());
        // Each iteration leaves 50,000 objects under the parent. Dropping them untimed keeps the
        // scene from growing, and the destroyed parent's pointer must be replaced before the next
        // round.
        state.PauseTiming();
        Object::DestroyImmediate(parent);
        parent = GameObject::Create("Parent");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate50ObjectPrefab1000Times)->Unit(benchmark::kMillisecond);

void BM_Resume10kWaitingTasks(benchmark::State& state) {
    BenchEngine b;
    auto* host = GameObject::Create("Host")->AddComponent<Spinner>();
    for (auto _ : state) {
        state.PauseTiming();
        // A task ends after its single resume, so every iteration needs 10,000 new ones. The
        // lambda must stay without captures: its closure is gone before the task resumes.
        for (int i = 0; i < 10000; ++i)
            host->StartTask([]() -> Task { co_await NextFrame{}; }());
        state.ResumeTiming();
        b.Frame();
    }
}
BENCHMARK(BM_Resume10kWaitingTasks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
