// delta_bench: the fixtures and the timed client side of benches/launcher/delta_vs_full.sh.
//
//   delta_bench bundle <dir> <percent>            dir/old, dir/new (a 2 MB bundle, percent of
//                                                 its sprites' textures changed) and dir/full
//                                                 (the changed files, as a full patch carries them)
//   delta_bench release <dir> <MB> <percent>      the same for a release of MB megabytes whose
//                                                 every percent-th file changed in a few places
//   delta_bench apply <archive> <root> <from> <to>   DeltaPatch::Apply over root
//   delta_bench unpack <archive> <root>              PatchArchive::Extract over root
//
// apply and unpack print "seconds <s> peak_rss_MB <m>" (the process's peak resident memory).
#include "engine/content/BundleFile.h"
#include "launcher/update/DeltaPatch.h"
#include "launcher/update/PatchArchive.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// Bytes that compress about as well as packed game data: deflate takes them to about half.
std::string Data(size_t n, std::mt19937_64& rng) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + rng() % 16);
    return s;
}

// Incompressible bytes, as a PNG's are.
std::string Noise(size_t n, std::mt19937_64& rng) {
    std::string s(n, '\0');
    for (size_t i = 0; i + 8 <= n; i += 8) {
        const uint64_t v = rng();
        std::memcpy(&s[i], &v, 8);
    }
    return s;
}

// A rebuilt file: four regions rewritten and a short insertion in the middle.
std::string Edit(std::string s, std::mt19937_64& rng) {
    for (int i = 1; i <= 4; ++i) {
        const size_t at = s.size() * i / 5;
        const std::string region = Data(std::min<size_t>(512, s.size() - at), rng);
        s.replace(at, region.size(), region);
    }
    s.insert(s.size() / 2, Data(100, rng));
    return s;
}

void Versions(const fs::path& dir) {
    Write(dir / "old/version.json", R"({"version":"1.0.4"})");
    Write(dir / "new/version.json", R"({"version":"1.0.5"})");
    Write(dir / "full/version.json", R"({"version":"1.0.5"})");
}

int Bundle(const fs::path& dir, int percent) {
    std::mt19937_64 rng(5);
    constexpr int kSprites = 100;
    constexpr size_t kTexture = 20'000;
    std::vector<std::string> textures;
    for (int i = 0; i < kSprites; ++i)
        textures.push_back(Noise(kTexture, rng));
    auto build = [&](const fs::path& path) {
        engine::BundleWriter writer;
        for (int i = 0; i < kSprites; ++i) {
            const std::string name = fmt::format("sprite_{:03}", i);
            writer.Add(name + "_tex", engine::AssetKind::Texture, textures[static_cast<size_t>(i)], false);
            writer.Add(name, engine::AssetKind::Sprite,
                       fmt::format(R"({{"texture":"{}_tex","rect":[0,0,100,50],"pivot":[0.5,0.5]}})", name),
                       true);
        }
        writer.Write(path.string());
    };
    Versions(dir);
    fs::create_directories(dir / "old/ui");
    build(dir / "old/ui/sprites.ab");
    const int changed = kSprites * percent / 100;
    for (int i = 0; i < changed; ++i)
        textures[static_cast<size_t>(i * kSprites / changed)] = Noise(kTexture, rng);
    fs::create_directories(dir / "new/ui");
    build(dir / "new/ui/sprites.ab");
    fs::create_directories(dir / "full/ui");
    fs::copy_file(dir / "new/ui/sprites.ab", dir / "full/ui/sprites.ab");
    std::printf("bundle %ju bytes, %d of %d sprites changed\n",
                static_cast<uintmax_t>(fs::file_size(dir / "new/ui/sprites.ab")), changed, kSprites);
    return 0;
}

int Release(const fs::path& dir, int megabytes, int percent) {
    std::mt19937_64 rng(9);
    Versions(dir);
    // One large file, the rest half a megabyte each.
    const size_t total = static_cast<size_t>(megabytes) << 20;
    const size_t large = total / 6;
    std::vector<size_t> sizes{large};
    for (size_t left = total - large; left > 0;) {
        const size_t n = std::min<size_t>(512 << 10, left);
        sizes.push_back(n);
        left -= n;
    }
    const size_t every = percent > 0 ? std::max<size_t>(1, 100 / static_cast<size_t>(percent)) : 0;
    size_t changed = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string name = fmt::format("bundles/{:02}/asset_{:04}.ab", i % 16, i);
        const std::string old = Data(sizes[i], rng);
        Write(dir / "old" / name, old);
        if (every && i % every == 0) {
            const std::string edited = Edit(old, rng);
            Write(dir / "new" / name, edited);
            Write(dir / "full" / name, edited);
            ++changed;
        } else {
            fs::create_directories((dir / "new" / name).parent_path());
            fs::copy_file(dir / "old" / name, dir / "new" / name);
        }
    }
    std::printf("release %d MB, %zu files, %zu changed, largest %zu bytes\n", megabytes, sizes.size(),
                changed, large);
    return 0;
}

double PeakRssMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

template <typename Fn> int Timed(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    const std::string error = fn();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("seconds %.3f peak_rss_MB %.1f\n", seconds, PeakRssMB());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "bundle" && argc == 4)
        return Bundle(argv[2], std::atoi(argv[3]));
    if (command == "release" && argc == 5)
        return Release(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (command == "apply" && argc == 6)
        return Timed([&] {
            const auto r = CoolFramework::DeltaPatch::Apply(argv[2], argv[3], argv[4], argv[5]);
            return r.outcome == CoolFramework::DeltaPatch::Outcome::Applied ? std::string()
                                                                            : r.file + ": " + r.why;
        });
    if (command == "unpack" && argc == 4)
        return Timed([&] { return CoolFramework::PatchArchive::Extract(argv[2], argv[3]); });
    std::fprintf(stderr, "usage: see the top of benches/launcher/DeltaBench.cpp\n");
    return 2;
}
