// What the effect benchmarks share: medians and wall-clock timing, the one reference every
// effect's cost is given in (one plain full-screen copy at the bench size), the effect's
// frame measured off and on alternately with that copy, and the command line, settings
// document and table of the showcase benches.
//
//   const auto options = effectbench::ParseOptions(argc, argv);   // --frames N --resources DIR
//   effectbench::ShowcaseBench bench(options);                    // device, engine, showcases
//   std::string settings;
//   if (!effectbench::ReadSettings(options.resources, "my_bench", settings))
//       return 2;
//   effectbench::CopyReference copy(1334, 750);
//   effectbench::PrintCostHeading();
//   effectbench::MeasureShowcase(showcase, settings, 1334, 750, 40, copy);   // one row
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/RendererFeature.h"
#include "render/effects/EffectFamilies.h"
#include "render/framework/EffectPass.h"
#include "render/showcase/Showcases.h"
#include "tests/support/HeadlessEngine.h"

#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace effectbench {

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <class F> double Milliseconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The unit every effect bench gives costs in: one plain full-screen copy (1334 x 750
// RGBA8 into a target of the same size), finished on the GPU. The same in every bench, so
// an effect's ratio means the same wherever it is printed.
class CopyReference {
public:
    CopyReference(int width, int height)
        : m_a(std::make_shared<engine::RenderTexture>(
              engine::RenderTextureDescriptor{
                  .width = width, .height = height, .colorFormat = engine::RenderTextureFormat::RGBA8},
              "bench copy a")),
          m_b(std::make_shared<engine::RenderTexture>(
              engine::RenderTextureDescriptor{
                  .width = width, .height = height, .colorFormat = engine::RenderTextureFormat::RGBA8},
              "bench copy b")) {}
    double Time() {
        glFinish();
        return Milliseconds([&] {
            engine::Graphics::Blit(m_a.get(), m_b.get());
            glFinish();
        });
    }

private:
    std::shared_ptr<engine::RenderTexture> m_a, m_b;
};

// Medians of one effect's alternated rounds.
struct EffectCost {
    double off = 0, on = 0, copy = 0;
    double Added() const { return std::max(on - off, 0.0); }
    double Ratio() const { return Added() / std::max(copy, 1e-6); }
};

// Three warm-up rounds, then rounds of: the frame with the effect off, the same frame
// with it on, one reference copy — each finished on the GPU, so drift of the device or
// the machine touches all three alike.
template <class Off, class On>
EffectCost MeasureAlternated(int rounds, Off&& off, On&& on, CopyReference& copy) {
    auto finished = [](auto& frame) {
        return Milliseconds([&] {
            frame();
            glFinish();
        });
    };
    for (int i = 0; i < 3; ++i) {
        finished(off);
        finished(on);
        copy.Time();
    }
    std::vector<double> offTimes, onTimes, copyTimes;
    for (int i = 0; i < rounds; ++i) {
        offTimes.push_back(finished(off));
        onTimes.push_back(finished(on));
        copyTimes.push_back(copy.Time());
    }
    return {Median(offTimes), Median(onTimes), Median(copyTimes)};
}

// The per-effect table: its heading, then one row per effect.
inline void PrintCostHeading() {
    fmt::print("{:<22} {:>10} {:>10} {:>10} {:>10} {:>9} {:>11}\n", "effect", "off ms", "on ms", "added ms",
               "1 copy ms", "x copy", "record us");
}
inline void PrintCostRow(const std::string& name, const EffectCost& c, double recordMicros) {
    fmt::print("{:<22} {:>10.3f} {:>10.3f} {:>10.3f} {:>10.3f} {:>9.2f} {:>11.1f}\n", name, c.off, c.on,
               c.Added(), c.copy, c.Ratio(), recordMicros);
}

// The CPU time to record a frame (the pipeline without its executor, put back after).
template <class Frame> double RecordMicros(int rounds, engine::RenderPipeline& pipeline, Frame&& frame) {
    engine::FrameExecutor* executor = pipeline.executor;
    pipeline.executor = nullptr;
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i)
        t.push_back(Milliseconds([&] { frame(); }) * 1000);
    pipeline.executor = executor;
    return Median(t);
}

// One showcase at the bench size: its stage (its picture or scene, as the contact sheet
// shows it), the effect switched off and on alternately, the row printed.
inline EffectCost MeasureShowcase(const EffectShowcase& s, const std::string& settings, int width, int height,
                                  int rounds, CopyReference& copy) {
    ShowcaseStage stage(s, settings, width, height);
    stage.SwitchOn();
    auto off = [&] {
        stage.SetOn(false);
        stage.Frame();
    };
    auto on = [&] {
        stage.SetOn(true);
        stage.Frame();
    };
    const EffectCost cost = MeasureAlternated(rounds, off, on, copy);
    stage.SetOn(true);
    PrintCostRow(s.name, cost, RecordMicros(rounds * 10, stage.pipeline, [&] { stage.Frame(); }));
    return cost;
}

struct Options {
    int frames = 1000;
    // --effect NAME: only that effect's row (empty: every effect).
    std::string effect;
    // The packaged resources beside the build's bin folder unless given.
    std::string resources = engine::Paths::ExecutableDir() + "/../content/package/Resources";
};

// --frames N (at least 1), --resources DIR and --effect NAME; anything else is ignored.
inline Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--frames")
            options.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--resources")
            options.resources = argv[i + 1];
        else if (a == "--effect")
            options.effect = argv[i + 1];
    }
    return options;
}

// What a showcase bench runs on: log lines kept off stderr, the headless device, an
// engine on a manual clock, the resources root of the options and every effect family
// with its showcases.
struct ShowcaseBench {
    explicit ShowcaseBench(const Options& options)
        : device((engine::Log::SetStderrEnabled(false), kestrel::test::HeadlessDevice(64, 64))),
          engine({.clock = std::make_shared<engine::ManualClock>()}) {
        engine::Resources::SetRoot(options.resources);
        RegisterEffectFamilies();
        RegisterEffectShowcases();
    }

    std::unique_ptr<engine::GfxDevice> device;
    engine::Engine engine;
};

// The renderer-settings document of the resources folder into text; false (with a line
// naming the missing file on stderr) when there is none.
inline bool ReadSettings(const std::string& resources, const char* bench, std::string& text) {
    std::ifstream in(resources + "/RendererSettings.json");
    if (!in) {
        fmt::print(stderr, "{}: no {}/RendererSettings.json\n", bench, resources);
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Every effect on: ten warm-up frames, then frames finished frames, counting the render
// textures the executor's pool creates. Prints the steady line; returns the count.
template <class Frame>
int SteadyFrames(int frames, std::size_t effects, std::size_t cameras, const engine::GlFrameExecutor& gl,
                 Frame&& frame) {
    for (int i = 0; i < 10; ++i)
        frame();
    const int createdBefore = gl.Pool().Created();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
        times.push_back(Milliseconds([&] {
            frame();
            glFinish();
        }));
    const int created = gl.Pool().Created() - createdBefore;
    fmt::print(
        "steady: {} frames with all {} effects on ({} cameras): {} render textures created, {} pooled, "
        "median frame {:.2f} ms\n",
        frames, effects, cameras, created, gl.Pool().Allocated(), Median(times));
    return created;
}

} // namespace effectbench
