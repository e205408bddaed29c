// startup_bench: wall time from starting the kestrel process to the hot-fix "init" call
// (its first log line, "HotFix_Main.init"), against a patch server and game server in
// this process on 127.0.0.1:
//   NoPatch      the persistent-data folder is already at 1.0.2: one patch check, nothing
//                to fetch, straight to the hand-over
//   TwoPatches   a fresh folder every time: packaged copy, patches 1.0.1 and 1.0.2
//                downloaded, reported and unpacked, then the hand-over
// Each iteration's time is measured by hand from the spawn to the line on the client's
// output; stopping the client afterwards is not counted.
#include "apps/kestrel-gamed/GameServer.h"
#include "apps/kestrel-patchd/PatchServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kInitLine = "HotFix_Main.init";

fs::path BinDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

struct Servers {
    kestrel::patchd::PatchServer patches{
        {.root = (BinDir() / "../content/patches").lexically_normal().string()}};
    kestrel::gamed::GameServer game{{}};
    kestrel::test::TempDir dir{"kestrel-startup-bench"};
    fs::path settings = dir / "settings.json";

    Servers() {
        patches.Start();
        game.Start();
        std::ofstream(settings) << "{\"connectType\": \"Develop\", \"testHost1\": \"127.0.0.1:"
                                << patches.Port() << "\", \"gameServerHost\": \"127.0.0.1:" << game.Port()
                                << "\"}\n";
    }
    ~Servers() {
        game.Stop();
        patches.Stop();
    }
};

// Starts the client on data, returns the seconds until kInitLine appeared (negative when
// it never did), then stops the client.
double TimeToInit(const Servers& s, const fs::path& data) {
    const std::string program = (BinDir() / "kestrel").string();
    const auto start = std::chrono::steady_clock::now();
    kestrel::test::ChildProcess client(
        {program, "--settings", s.settings.string(), "--data", data.string(), "--headless", "--frames",
         "100000", "--fps", "240", "--quit-on-log", kInitLine},
        {.out = kestrel::test::Output::Pipe, .err = kestrel::test::Output::SameAsOut});
    if (!client.Started())
        return -1;
    std::string text;
    double seconds = -1;
    while (const auto line = client.ReadLine(30)) {
        text += *line + "\n";
        if (seconds < 0 && line->find(kInitLine) != std::string::npos)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (seconds < 0)
        client.Kill(SIGKILL);
    client.Wait();
    if (seconds < 0)
        std::fprintf(stderr, "startup_bench: the client never logged \"%s\":\n%s\n", kInitLine, text.c_str());
    return seconds;
}

void BM_StartToInit_NoPatch(benchmark::State& state) {
    Servers s;
    const fs::path data = s.dir / "data";
    if (TimeToInit(s, data) < 0) { // brings the folder to 1.0.2
        state.SkipWithError("the first start did not reach the hot-fix entry");
        return;
    }
    for (auto _ : state) {
        const double t = TimeToInit(s, data);
        if (t < 0) {
            state.SkipWithError("the client did not reach the hot-fix entry");
            return;
        }
        state.SetIterationTime(t);
    }
}
BENCHMARK(BM_StartToInit_NoPatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartToInit_TwoPatches(benchmark::State& state) {
    Servers s;
    int run = 0;
    for (auto _ : state) {
        const fs::path data = s.dir / ("fresh-" + std::to_string(run++));
        const double t = TimeToInit(s, data);
        if (t < 0) {
            state.SkipWithError("the client did not reach the hot-fix entry");
            return;
        }
        state.SetIterationTime(t);
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToInit_TwoPatches)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
