// Per-frame cost of a locally served stream: the test-pattern frame at three sizes, and
// one frame end to end (service pump, surface refilling its texture on a mesh).
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/BuiltinShaders.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Shader.h"
#include "livevideo/LocalLiveVideoService.h"
#include "livevideo/TestPattern.h"
#include "livevideo/ZegoUtils.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TestPatternFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    CoolFramework::TestPattern pattern("stream-bench");
    std::vector<uint8_t> rgba;
    // The frame number goes up with each iteration, so successive calls ask for successive frames,
    // while the pattern object and the buffer are reused.
    uint64_t n = 0;
    for (auto _ : state) {
        pattern.Render(w, h, n++, rgba);
        benchmark::DoNotOptimize(rgba.data());
    }
    // Four bytes per pixel: one 160 × 90 frame counts as 57,600 bytes. The cast comes first so
    // that the whole product is computed in 64 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h * 4);
}
BENCHMARK(BM_TestPatternFrame)->Args({160, 90})->Args({640, 360})->Args({1280, 720});

// One frame of the loop with one stream playing onto a mesh: pump, pattern, texture refill.
void BM_PlayedStreamFrame(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    auto clock = std::make_shared<engine::ManualClock>();
    {
        // The inner scope destroys the loop before stderr logging is switched back on.
        engine::Engine loop({.clock = clock});
        auto& service = CoolFramework::LocalLiveVideoService::Instance();
        // The service instance outlives a run and this function runs for several sizes, so each
        // run clears it before setting its own.
        service.Reset();
        service.SetVideoSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        service.AddStream("r", {{"u", "U"}, "s", ""});
        using CoolFramework::ZegoUtils;
        ZegoUtils::settings = {.isZegoTest = true, .appSign_Test = std::string(64, 'a')};
        ZegoUtils::CreateEngine();
        ZegoUtils::LoginRoom("me", "Me", "r");
        engine::GameObject* plane = engine::GameObject::Create("plane");
        auto shader = engine::Shader::Parse(engine::builtin::kUnlitTexture, "Unlit/Texture");
        plane->AddComponent<engine::MeshRenderer>()->SetMaterial(std::make_shared<engine::Material>(shader));
        // Three frames, 50 ms on the manual clock, pass before the pull and stay outside the
        // timing.
        for (int i = 0; i < 3; ++i) {
            clock->Advance(1.0 / 60);
            loop.Step();
        }
        ZegoUtils::PullStream2Renderer("s", plane);
        // Stream time follows the iteration count, not real time: 60 iterations advance the clock
        // by one second.
        for (auto _ : state) {
            clock->Advance(1.0 / 60);
            loop.Step();
        }
        // Read before the reset below; without a surface the counter is 0.
        state.counters["frames_shown"] = static_cast<double>(
            ZegoUtils::_rendererVideoSurface ? ZegoUtils::_rendererVideoSurface->FramesShown() : 0);
        ZegoUtils::Reset();
        service.Reset();
    }
    engine::Log::SetStderrEnabled(true);
}
// The larger size has 64 times the pixels, which helps tell per-pixel cost from fixed per-frame
// cost.
BENCHMARK(BM_PlayedStreamFrame)->Args({160, 90})->Args({1280, 720});

} // namespace

BENCHMARK_MAIN();
