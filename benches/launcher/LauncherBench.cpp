// Launcher figures, each against a reference tool run in the same process run:
//
//   BM_PatchDownload   a 200 MB archive from kestrel-patchd (its own process) fetched by
//                      Main's BreakpointResume (HEAD, ranged GETs cut every 10,240,000
//                      bytes, appended to the file), and by `curl -o` from the same
//                      server, the two alternating in each round (who goes first swaps
//                      every round). The client's time runs from the start of the attempt
//                      to the end of the frame whose task sees the archive complete.
//                      Counters: medians over the rounds of client and curl MB/s and of
//                      ratio = curl time / client time (ratio_on_storage: the client's
//                      time until the archive was whole on storage, which the task sees
//                      at its next frame); requests = the client's ranged
//                      requests per download; peak_rss_MB = the client's peak resident
//                      memory during a download (VmHWM after a reset through
//                      /proc/self/clear_refs). Arguments: the frame rate (0: frames back
//                      to back) and the server's rate limit in MB/s (0: none; 50 stands
//                      for a fast real link, 10 for a mobile one).
//   BM_PatchDownloadNginx  the same against nginx serving the archive as a static file
//                      (Range answered by nginx itself), started on a free loopback port.
//   BM_PatchExtract    a 100 MB, 5,000-file patch extracted by PatchArchive::Extract, then
//                      by `unzip -o`. ratio = unzip time / client time.
//   BM_PatchVerify     the publisher's signature of a 200 MB archive checked by
//                      PatchSignature::Verify, then `sha256sum` of the same file.
//                      ratio = sha256sum time / client time.
//   BM_PatchRollback   a 200 MB, 200-file patch over a root holding the 200 files it
//                      replaces: the unpack (which keeps the replaced files as the
//                      previous version), the rollback to that version, and, after a
//                      second unpack, the confirmation that drops the kept copy.
//                      Counters: extract_s, rollback_s, confirm_s (means), kept_MB (what
//                      the kept copy holds on storage until the new version is confirmed).
//
//   launcher_bench --benchmark_filter=BM_Patch     (release build; needs curl, nginx, unzip, sha256sum)
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "launcher/Main.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/PatchArchive.h"
#include "launcher/update/PatchSignature.h"
#include "launcher/update/VersionRollback.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxProcess.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Removed with everything in it when the program ends.
const fs::path& BenchRoot() {
    static const kestrel::test::TempDir root("launcher-bench");
    return root.path();
}

// Runs a program with an argument vector (no shell) and waits; returns its exit status.
int RunProgram(const std::vector<std::string>& args) {
    kestrel::test::ChildProcess program(args);
    if (!program.Started())
        throw std::runtime_error("cannot start " + args[0]);
    return kestrel::test::ExitCode(program.Wait());
}

// Random bytes in pieces whose compressibility varies, like real resources.
std::string Payload(size_t n, std::mt19937_64& rng) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i += 8) {
        const uint64_t v = (i / 4096) % 2 ? rng() : (rng() & 0x0f0f0f0f0f0f0f0full);
        std::memcpy(&s[i], &v, std::min<size_t>(8, n - i));
    }
    return s;
}

// kestrel-patchd in its own process, so the client's memory figure is the client's alone.
class PatchdProcess {
public:
    PatchdProcess(const fs::path& root, uint64_t rate) : m_process(Start(root, rate)) {
        if (!m_process.Started())
            throw std::runtime_error(m_process.Error());
        const std::string line = m_process.ReadLine().value_or("");
        const std::string prefix = "kestrel-patchd listening on ";
        if (line.rfind(prefix, 0) != 0)
            throw std::runtime_error("kestrel-patchd did not start: " + line);
        m_base = line.substr(prefix.size());
    }
    const std::string& BaseUrl() const { return m_base; }

private:
    static kestrel::test::ChildProcess Start(const fs::path& root, uint64_t rate) {
        const std::string binary =
            (fs::read_symlink("/proc/self/exe").parent_path() / "kestrel-patchd").string();
        std::vector<std::string> args{binary, "--root", root.string()};
        if (rate > 0)
            args.insert(args.end(), {"--rate", std::to_string(rate)});
        return kestrel::test::ChildProcess(args, {.out = kestrel::test::Output::Pipe});
    }

    kestrel::test::ChildProcess m_process;
    std::string m_base;
};

// nginx serving the folder at /files/, with the settings of a stock install that matter
// here (sendfile, keep-alive).
kestrel::test::NginxSite StaticFiles(const fs::path& files) {
    return {.http = "  sendfile on;\n  tcp_nopush on;\n  types { application/zip zip; }",
            .server = fmt::format("    location /files/ {{ alias {}/; }}", files.string())};
}

uint64_t PeakRssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6));
    return 0;
}

void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A stored archive of exactly about `bytes`, written through a file source so the
// payload never sits in memory.
fs::path MakeBigPatch(uint64_t bytes) {
    const fs::path serverDir = BenchRoot() / "server";
    const fs::path zipPath = serverDir / "big.zip";
    if (fs::exists(zipPath))
        return zipPath;
    fs::create_directories(serverDir);
    const fs::path payload = BenchRoot() / "payload.bin";
    {
        std::ofstream out(payload, std::ios::binary);
        std::mt19937_64 rng(42);
        std::string chunk(1 << 20, '\0');
        for (uint64_t written = 0; written < bytes; written += chunk.size()) {
            for (size_t i = 0; i < chunk.size(); i += 8) {
                const uint64_t v = rng();
                std::memcpy(&chunk[i], &v, 8);
            }
            out.write(chunk.data(),
                      static_cast<std::streamsize>(std::min<uint64_t>(chunk.size(), bytes - written)));
        }
    }
    int err = 0;
    zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    static const char version[] = R"({"version":"1.0.5"})";
    zip_file_add(z, "version.json", zip_source_buffer(z, version, sizeof version - 1, 0), 0);
    const zip_int64_t i = zip_file_add(z, "big.bin", zip_source_file(z, payload.c_str(), 0, -1), 0);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    zip_close(z);
    fs::remove(payload);
    return zipPath;
}

// Main on a bare object whose start chain stops at once; the benchmark starts the
// download attempt itself.
engine::Task Nothing() {
    co_return;
}

struct ClientRun {
    double seconds = 0;          // until the attempt's task saw the archive complete
    double onStorageSeconds = 0; // until the archive was whole on storage
    uint64_t peakKb = 0;
    size_t requests = 0;
};

ClientRun ClientDownload(engine::Engine& engine, engine::LogCapture& log, const std::string& url,
                         uint64_t size, double fps) {
    const fs::path persistent = BenchRoot() / "persistent";
    fs::remove_all(persistent);
    fs::create_directories(persistent / "ABResources");
    std::ofstream(persistent / "ABResources" / "CopyResEndFile.json") << "{}";
    engine::Paths::Configure(
        {persistent.string(), (BenchRoot() / "packaged").string(), (BenchRoot() / "data").string()});
    CoolFramework::HotLoadManager::Reset();
    CoolFramework::HotLoadManager::Init();
    CoolFramework::HotLoadManager::urlPatchFile.data = {{"1.0.5", url, "big.zip", size}};
    log.Clear();

    auto* go = engine::GameObject::Create("Main");
    Main* main = go->AddComponent<Main>();
    main->hotFixLoadOverride = [](Main&) { return Nothing(); };
    engine.Run({.frames = 2, .targetFps = 0});
    ResetPeakRss();
    const auto started = Clock::now();
    main->StartTask(
        main->BreakpointResume(url, CoolFramework::HotLoadManager::TempPath + "big.zip", false, false),
        "BreakpointResume");
    // The frame loop of Engine::Run, with the clock read at the end of the frame whose
    // task saw the archive complete (it counts the archive's size in), not after that
    // frame's sleep; and, looked at between frames, when the archive was whole on storage.
    const std::string archive = CoolFramework::HotLoadManager::TempPath + "big.zip";
    std::optional<Clock::time_point> whole;
    Clock::time_point lastLook;
    // Every 100 µs at most: a stat each frame back to back would slow the writes it watches.
    const auto lookAtStorage = [&] {
        const auto now = Clock::now();
        if (whole || now - lastLook < std::chrono::microseconds(100))
            return;
        lastLook = now;
        std::error_code ec;
        if (fs::file_size(archive, ec) == size)
            whole = now;
    };
    const auto done = [] { return CoolFramework::HotLoadManager::CurSize >= 1; };
    const auto budget =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(fps > 0 ? 1.0 / fps : 0.0));
    while (!done()) {
        const auto frameStart = Clock::now();
        engine.Step();
        lookAtStorage();
        if (done() || fps <= 0)
            continue;
        while (Clock::now() < frameStart + budget) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            lookAtStorage();
        }
    }
    ClientRun run;
    const auto ended = Clock::now();
    run.seconds = std::chrono::duration<double>(ended - started).count();
    run.onStorageSeconds = std::chrono::duration<double>(whole.value_or(ended) - started).count();
    run.peakKb = PeakRssKb();
    run.requests = log.Count(fmt::format("正在下载补丁{}/{}", CoolFramework::HotLoadManager::CurIdex,
                                         CoolFramework::HotLoadManager::Count));
    engine::Object::DestroyImmediate(go);
    if (fs::file_size(CoolFramework::HotLoadManager::TempPath + "big.zip") != size)
        throw std::runtime_error("the client's archive has the wrong size");
    return run;
}

double CurlDownload(const std::string& url) {
    const fs::path curlOut = BenchRoot() / "curl.zip";
    const auto started = Clock::now();
    const int status = RunProgram({"curl", "-s", "-o", curlOut.string(), url});
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    fs::remove(curlOut);
    if (status != 0)
        throw std::runtime_error("curl failed on " + url);
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Rounds of the client and curl on the same address, alternating who goes first.
void DownloadRounds(benchmark::State& state, const std::string& baseUrl, uint64_t size, double fps) {
    const std::string url = baseUrl + "/files/big.zip";
    engine::Log::SetStderrEnabled(false);
    auto log = engine::LogCapture::Install();
    engine::Engine engine(engine::EngineConfig{});
    DataManager::CurConnectType = DataManager::ConnectType::Develop;
    DataManager::endpoints().testHost1 = baseUrl.substr(std::string("http://").size());
    std::vector<double> clientMBps, curlMBps, ratios, storageRatios;
    uint64_t peakKb = 0;
    size_t requests = 0;
    const double mb = static_cast<double>(size) / 1e6;
    int round = 0;
    for (auto _ : state) {
        ClientRun client;
        double curl = 0;
        try {
            if (round++ % 2 == 0) {
                client = ClientDownload(engine, *log, url, size, fps);
                curl = CurlDownload(url);
            } else {
                curl = CurlDownload(url);
                client = ClientDownload(engine, *log, url, size, fps);
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        peakKb = std::max(peakKb, client.peakKb);
        requests = client.requests;
        clientMBps.push_back(mb / client.seconds);
        curlMBps.push_back(mb / curl);
        ratios.push_back(curl / client.seconds);
        storageRatios.push_back(curl / client.onStorageSeconds);
        state.SetIterationTime(client.seconds);
    }
    log->Uninstall();
    if (ratios.empty())
        return;
    state.counters["client_MBps"] = Median(clientMBps);
    state.counters["curl_MBps"] = Median(curlMBps);
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_on_storage"] = Median(storageRatios);
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
}

constexpr uint64_t kDownloadSize = 200'000'000;

// A server that cannot start skips the benchmark (and the run still cleans up).
template <typename Start> void WithServer(benchmark::State& state, Start start) {
    try {
        start();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        for (auto _ : state) {
        }
    }
}

void BM_PatchDownload(benchmark::State& state) {
    const fs::path zip = MakeBigPatch(kDownloadSize);
    WithServer(state, [&] {
        PatchdProcess server(BenchRoot() / "server", static_cast<uint64_t>(state.range(1)) * 1'000'000);
        DownloadRounds(state, server.BaseUrl(), fs::file_size(zip), static_cast<double>(state.range(0)));
    });
}
BENCHMARK(BM_PatchDownload)
    ->ArgNames({"fps", "rateMBps"})
    ->Args({0, 0})
    ->Args({60, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
// A fast real link: 4 s per transfer.
BENCHMARK(BM_PatchDownload)
    ->ArgNames({"fps", "rateMBps"})
    ->Args({60, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
// A mobile-class link: 20 s per transfer, so one round.
BENCHMARK(BM_PatchDownload)
    ->ArgNames({"fps", "rateMBps"})
    ->Args({60, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void BM_PatchDownloadNginx(benchmark::State& state) {
    const fs::path zip = MakeBigPatch(kDownloadSize);
    const fs::path dir = BenchRoot() / fmt::format("nginx-{}", state.range(0));
    fs::remove_all(dir);
    WithServer(state, [&] {
        const kestrel::test::NginxProcess server(dir, StaticFiles(zip.parent_path()));
        if (!server.Ready())
            throw std::runtime_error(server.Error());
        DownloadRounds(state, server.BaseUrl(), fs::file_size(zip), static_cast<double>(state.range(0)));
    });
}

BENCHMARK(BM_PatchDownloadNginx)
    ->ArgNames({"fps"})
    ->Args({0})
    ->Args({60})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

fs::path MakeManyFilePatch() {
    const fs::path zipPath = BenchRoot() / "many.zip";
    if (fs::exists(zipPath))
        return zipPath;
    fs::create_directories(BenchRoot());
    std::mt19937_64 rng(7);
    int err = 0;
    zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    std::vector<std::string> keep; // libzip reads the buffers at zip_close
    keep.reserve(5001);
    keep.push_back(R"({"version":"1.0.5"})");
    zip_file_add(z, "version.json", zip_source_buffer(z, keep.back().data(), keep.back().size(), 0), 0);
    for (int i = 0; i < 5000; ++i) {
        keep.push_back(Payload(20'000, rng));
        const std::string name = fmt::format("bundles/d{:02}/asset{:04}.ab", i % 50, i);
        zip_file_add(z, name.c_str(), zip_source_buffer(z, keep.back().data(), keep.back().size(), 0), 0);
    }
    zip_close(z);
    return zipPath;
}

void BM_PatchExtract(benchmark::State& state) {
    const fs::path zip = MakeManyFilePatch();
    const fs::path ours = BenchRoot() / "extract-ours";
    const fs::path theirs = BenchRoot() / "extract-unzip";
    double clientTotal = 0, unzipTotal = 0;
    for (auto _ : state) {
        fs::remove_all(ours);
        fs::remove_all(theirs);
        auto started = Clock::now();
        const std::string error = CoolFramework::PatchArchive::Extract(zip.string(), ours.string());
        const double client = std::chrono::duration<double>(Clock::now() - started).count();
        if (!error.empty())
            state.SkipWithError(error.c_str());
        started = Clock::now();
        if (RunProgram({"unzip", "-o", "-q", zip.string(), "-d", theirs.string()}) != 0)
            state.SkipWithError("unzip failed");
        const double unzip = std::chrono::duration<double>(Clock::now() - started).count();
        clientTotal += client;
        unzipTotal += unzip;
        state.SetIterationTime(client);
    }
    state.counters["client_s"] = clientTotal / static_cast<double>(state.iterations());
    state.counters["unzip_s"] = unzipTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = unzipTotal / clientTotal;
}
BENCHMARK(BM_PatchExtract)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_PatchVerify(benchmark::State& state) {
    namespace PS = CoolFramework::PatchSignature;
    fs::create_directories(BenchRoot());
    const fs::path archive = BenchRoot() / "signed.zip";
    {
        std::mt19937_64 rng(11);
        std::ofstream out(archive, std::ios::binary);
        for (int i = 0; i < 200; ++i)
            out << Payload(1'000'000, rng);
    }
    const auto key = PS::GenerateKeyPair();
    const std::string signature = PS::Sign(key.privatePem, "1.0.5", archive.string());
    double clientTotal = 0, referenceTotal = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        try {
            PS::Verify(key.publicKey, "1.0.5", archive.string(), signature);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
        const double client = std::chrono::duration<double>(Clock::now() - started).count();
        started = Clock::now();
        if (RunProgram({"sh", "-c", "sha256sum \"$0\" > /dev/null", archive.string()}) != 0)
            state.SkipWithError("sha256sum failed");
        const double reference = std::chrono::duration<double>(Clock::now() - started).count();
        clientTotal += client;
        referenceTotal += reference;
        state.SetIterationTime(client);
    }
    state.counters["client_s"] = clientTotal / static_cast<double>(state.iterations());
    state.counters["sha256sum_s"] = referenceTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = referenceTotal / clientTotal;
    fs::remove(archive);
}
BENCHMARK(BM_PatchVerify)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_PatchRollback(benchmark::State& state) {
    const fs::path zipPath = BenchRoot() / "rollback.zip";
    const fs::path root = BenchRoot() / "rollback-root";
    std::mt19937_64 rng(13);
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back(fmt::format("bundles/d{:02}/asset{:03}.ab", i % 20, i));
    {
        int err = 0;
        zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        std::vector<std::string> keep; // libzip reads the buffers at zip_close
        keep.reserve(201);
        keep.push_back(R"({"version":"1.0.5"})");
        zip_file_add(z, "version.json", zip_source_buffer(z, keep.back().data(), keep.back().size(), 0), 0);
        for (const auto& name : names) {
            keep.push_back(Payload(1'000'000, rng));
            const zip_int64_t i = zip_file_add(
                z, name.c_str(), zip_source_buffer(z, keep.back().data(), keep.back().size(), 0), 0);
            zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
        }
        zip_close(z);
    }
    const std::string old = Payload(1'000'000, rng);
    auto oldVersion = [&] {
        fs::remove_all(root);
        for (const auto& name : names) {
            fs::create_directories((root / name).parent_path());
            std::ofstream(root / name, std::ios::binary) << old;
        }
        std::ofstream(root / "version.json") << R"({"version":"1.0.4"})";
    };
    auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };
    double extractTotal = 0, rollbackTotal = 0, confirmTotal = 0, kept = 0;
    for (auto _ : state) {
        oldVersion();
        auto started = Clock::now();
        if (const std::string error = CoolFramework::PatchArchive::Extract(zipPath.string(), root.string());
            !error.empty())
            state.SkipWithError(error.c_str());
        const double extract = seconds(started);
        kept = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root / ".kpatch-previous"))
            if (entry.is_regular_file())
                kept += static_cast<double>(entry.file_size());
        started = Clock::now();
        if (const std::string error = CoolFramework::VersionRollback::RollBack(root.string(), "bench");
            !error.empty())
            state.SkipWithError(error.c_str());
        rollbackTotal += seconds(started);
        CoolFramework::PatchArchive::Extract(zipPath.string(), root.string());
        started = Clock::now();
        CoolFramework::VersionRollback::Confirm(root.string());
        confirmTotal += seconds(started);
        extractTotal += extract;
        state.SetIterationTime(extract);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["extract_s"] = extractTotal / n;
    state.counters["rollback_s"] = rollbackTotal / n;
    state.counters["confirm_s"] = confirmTotal / n;
    state.counters["kept_MB"] = kept / 1e6;
    fs::remove_all(root);
    fs::remove(zipPath);
}
BENCHMARK(BM_PatchRollback)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
