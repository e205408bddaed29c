// Picture decoding: engine::image::Decode (libspng, libjpeg-turbo) against the stb_image
// path it replaced, side by side on the same bytes: the map editor's 16,000 × 4,000
// background as PNG and JPEG, and typical texture downloads (512 × 512 RGBA PNG,
// 1024 × 1024 JPEG). Each iteration decodes with both, alternating which goes first;
// the counters give the time of each and ratio = ours / stb (≤ 1.10 is the target).
//
//   build-release/bin/image_decode_bench --benchmark_counters_tabular=true
#include "engine/core/ImageDecode.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Write callback for the stb encoders; context is the Bytes being built. It appends rather than
// assigns, because the JPEG writer hands over its output in many small pieces.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Something like a painted backdrop: broad colour fields, soft waves and a little grain,
// so both formats compress it as they would a real picture.
Bytes Painting(int w, int h, int channels) {
    Bytes px(static_cast<size_t>(w) * h * channels);
    // The fixed seed makes each run encode the same pixels, so timings from different runs compare
    // like with like.
    uint32_t grain = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            grain = grain * 1664525u + 1013904223u;
            // The top three bits are taken because the low bits of such a generator repeat after
            // very short cycles and would show as a pattern.
            const int n = static_cast<int>(grain >> 29); // 0..7
            const double wave = std::sin(x * 0.013) * std::cos(y * 0.021);
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * channels];
            // The sum must stay within a byte, since the cast does not clamp: here it runs from
            // about 20 (80 - 60) to 186 (80 + 60 + 39 + 7).
            p[0] = static_cast<uint8_t>(80 + 60 * wave + (x * 40 / w) + n);
            p[1] = static_cast<uint8_t>(120 + 50 * std::sin(y * 0.007) + n);
            // Diagonal bands of 64-pixel tiles: at x = 130, y = 70 the tile sum is 2 + 1 = 3,
            // giving 90 plus the grain.
            p[2] = static_cast<uint8_t>(((x / 64 + y / 64) % 5) * 30 + n);
            if (channels == 4)
                p[3] = static_cast<uint8_t>((x / 32 + y / 32) % 3 == 0 ? 255 : 180);
        }
    return px;
}

// Encodes a picture on first request and keeps it until the program ends. The returned reference
// stays valid while other pictures are added, because a std::map does not move its elements.
const Bytes& Picture(const std::string& which) {
    static std::map<std::string, Bytes> made;
    auto it = made.find(which);
    if (it != made.end())
        return it->second;
    Bytes out;
    if (which == "map_png") {
        stbi_write_png_compression_level = 6;
        const Bytes px = Painting(16000, 4000, 3);
        stbi_write_png_to_func(Append, &out, 16000, 4000, 3, px.data(), 16000 * 3);
    } else if (which == "map_jpeg") {
        const Bytes px = Painting(16000, 4000, 3);
        stbi_write_jpg_to_func(Append, &out, 16000, 4000, 3, px.data(), 90);
    } else if (which == "download_png") {
        const Bytes px = Painting(512, 512, 4);
        stbi_write_png_to_func(Append, &out, 512, 512, 4, px.data(), 512 * 4);
    } else {
        // Every name not matched above lands here, which is how "download_jpeg" gets its picture.
        const Bytes px = Painting(1024, 1024, 3);
        stbi_write_jpg_to_func(Append, &out, 1024, 1024, 3, px.data(), 85);
    }
    return made[which] = std::move(out);
}

// What the entry point did before: stb into its own buffer, copied out.
size_t DecodeWithStb(const Bytes& bytes) {
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA output whatever the file holds, so the three-channel map still
    // decodes to 16000 * 4000 * 4 = 256,000,000 bytes; channels receives the file's own count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data)
        throw std::runtime_error(stbi_failure_reason());
    // This copy is part of the measured cost, and it has to happen before the stb buffer is freed.
    std::vector<uint8_t> rgba(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    benchmark::DoNotOptimize(rgba.data());
    return rgba.size();
}

size_t DecodeWithOurs(const Bytes& bytes) {
    const engine::image::Decoded img = engine::image::Decode(bytes);
    if (!img.error.empty())
        throw std::runtime_error(img.error);
    benchmark::DoNotOptimize(img.rgba.data());
    return img.rgba.size();
}

void BM_DecodeOursVsStb(benchmark::State& state, const char* which) {
    // Fetched before the loop, so painting and encoding stay out of the timings.
    const Bytes& bytes = Picture(which);
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, stb{};
    bool oursFirst = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // a and b follow running order, not decoder: a is ours on the first iteration and stb's on
        // the second. The two sums below use the same flag to credit each interval to the right
        // decoder.
        size_t a = oursFirst ? DecodeWithOurs(bytes) : DecodeWithStb(bytes);
        const auto t1 = Clock::now();
        size_t b = oursFirst ? DecodeWithStb(bytes) : DecodeWithOurs(bytes);
        const auto t2 = Clock::now();
        (oursFirst ? ours : stb) += t1 - t0;
        (oursFirst ? stb : ours) += t2 - t1;
        // Compares only the byte counts, not the pixels.
        if (a != b)
            state.SkipWithError("the decoders disagree on the size");
        // Swapping the order spreads any advantage of running second, such as warm caches, over
        // both decoders.
        oursFirst = !oursFirst;
    }
    const double n = static_cast<double>(state.iterations());
    const double oursMs = std::chrono::duration<double, std::milli>(ours).count() / n;
    const double stbMs = std::chrono::duration<double, std::milli>(stb).count() / n;
    state.counters["file_KB"] = static_cast<double>(bytes.size()) / 1024;
    state.counters["ours_ms"] = oursMs;
    state.counters["stb_ms"] = stbMs;
    // The iteration count cancels out, so this is total time against total time: 90 ms against 100
    // ms gives 0.9, and below 1 means ours is faster.
    state.counters["ratio"] = oursMs / stbMs;
}

// The benchmark's own time column covers both decodes of an iteration; the separate figures are in
// the counters. The three-second minimum gives these slow decodes more iterations to average.
BENCHMARK_CAPTURE(BM_DecodeOursVsStb, map_png, "map_png")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_DecodeOursVsStb, map_jpeg, "map_jpeg")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_DecodeOursVsStb, download_png, "download_png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeOursVsStb, download_jpeg, "download_jpeg")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
