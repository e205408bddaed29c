// Hot-fix host costs: a host -> hot-fix static call through a cached method, and the
// per-frame notification forwarded to 1,000 hot-fix behaviours.
//
//   build/bin/hotfix_bench   (targets: HostToHotFixCall <= 1 us, UpdateThousand <= 1 ms)
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/mono/Domain.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Runtime.h"
#include "hotfix/HotFixHost.h"
#include "hotfix/InitializeInterpreter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Times calls from the host into managed hot-fix code. ReadManaged supplies the assembly bytes,
// World brings up the engine, the runtime and the domain holding that assembly, and TheWorld
// shares one such World among the benchmarks. Two of them time a single static call, by a method
// found beforehand and by name; the third times whole engine frames with 1,000 hot-fix components
// alive.
engine::mono::Bytes ReadManaged(const std::string& file) {
    const char* bin = std::getenv("KESTREL_BINARY_DIR");
    // Without the variable, a program in build/bin reads from build/bin/../managed, which is
    // build/managed.
    std::string dir = bin ? std::string(bin) + "/managed" : engine::Paths::ExecutableDir() + "/../managed";
    std::ifstream in(dir + "/" + file, std::ios::binary);
    // A file that cannot be opened gives an empty buffer and no error here.
    return engine::mono::Bytes(std::istreambuf_iterator<char>(in), {});
}

// Members are destroyed in reverse order: the domain reference goes first, then the engine, then
// the clock.
struct World {
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::Engine> engine;
    std::shared_ptr<engine::mono::Domain> domain;

    World() {
        engine::Log::SetStderrEnabled(false);
        engine::RegisterCoreComponents();
        HotFixHost::RegisterHostBindings();
        engine::mono::Runtime::Initialize();
        engine = std::make_unique<engine::Engine>(engine::EngineConfig{.clock = clock});
        domain = engine::mono::Domain::Create("bench");
        domain->LoadAssembly(ReadManaged("HotFix_Test.dll"), {}, "HotFix_Kestrel.dll");
        InitializeInterpreter::Run(*domain);
    }
};

// Built on the first call and kept until exit. Callers fetch it before their timed loop, so
// start-up is not measured, but whatever a benchmark leaves in it is seen by the next.
World& TheWorld() {
    static World w;
    return w;
}

void HostToHotFixCall(benchmark::State& state) {
    World& w = TheWorld();
    // Looked up once by name and parameter count, so the loop times the invocation alone.
    engine::mono::Method add = w.domain->FindStatic("HotFixTest.Calls", "Add", 2);
    int a = 1, b = 2;
    // Arguments go in as addresses, so a and b must outlive the loop; the null passed to InvokeRaw
    // stands for the absent instance of a static method.
    void* args[] = {&a, &b};
    for (auto _ : state)
        benchmark::DoNotOptimize(add.InvokeRaw(nullptr, args));
}
BENCHMARK(HostToHotFixCall);

// Passes the names on every call, so any lookup CallStatic does is part of the time, unlike in
// HostToHotFixCall.
void CallStaticByName(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.domain->CallStatic("HotFixTest.Calls", "Nothing", {}));
}
BENCHMARK(CallStaticByName);

void UpdateThousand(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < 1000; ++i) {
        engine::GameObject* go = engine::GameObject::Create("Ticker");
        objects.push_back(go);
        w.domain->CallStatic("HotFixTest.Calls", "AddType", {engine::mono::Wrap(go), "HotFixTest.Ticker"});
    }
    w.clock->Advance(1.0 / 60);
    w.engine->Step(); // Start and first lookups
    for (auto _ : state) {
        w.clock->Advance(1.0 / 60);
        w.engine->Step();
    }
    // The world outlives this function, which the library may run several times while it settles
    // the iteration count. Without this, each run would add 1,000 more tickers to the next one's
    // frames.
    for (auto* go : objects)
        engine::Object::DestroyImmediate(go);
}
BENCHMARK(UpdateThousand)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
