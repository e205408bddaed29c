// What the effect benchmarks share: medians and wall-clock timing, the reference frame
// every effect's GPU time is set against (one plain full-screen copy), and the command
// line, settings document and table of the showcase benches.
//
//   const auto options = effectbench::ParseOptions(argc, argv);   // --frames N --resources DIR
//   effectbench::ShowcaseBench bench(options);                    // device, engine, showcases
//   std::string settings;
//   if (!effectbench::ReadSettings(options.resources, "my_bench", settings))
//       return 2;
//   reference.renderer.AddFeature<effectbench::OneCopyFeature>()->pass.material = &copy;
//   effectbench::MeasureRow(name, 40, 400, onFrame, referenceFrame, stage.pipeline, recordFrame);
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Material.h"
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

// The reference frame: the camera's image copied once, full size, into a temporary.
class OneCopyFeature : public engine::RendererFeature {
public:
    class Pass : public engine::RenderPass {
    public:
        void Execute(engine::RenderContext& context, engine::RenderingData& data) override {
            static const int id = engine::NameId::Of("_BenchCopy");
            EffectPass::Record(context, "OneCopyPass", [&](engine::CommandBuffer* cmd) {
                cmd->GetTemporaryRT(id, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0,
                                    engine::TargetFilter::Bilinear);
                cmd->Blit(engine::RenderTargetIdentifier::Camera(),
                          engine::RenderTargetIdentifier::Temporary(id), material, 0);
                cmd->ReleaseTemporaryRT(id);
            });
        }
        engine::Material* material = nullptr;
    };
    void Create() override { pass.renderPassEvent = engine::RenderPassEvent::BeforeRenderingPostProcessing; }
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData&) override {
        renderer.EnqueuePass(&pass);
    }
    Pass pass;
};

struct Options {
    int frames = 1000;
    // The packaged resources beside the build's bin folder unless given.
    std::string resources = engine::Paths::ExecutableDir() + "/../content/package/Resources";
};

// --frames N (at least 1) and --resources DIR; anything else is ignored.
inline Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--frames")
            options.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--resources")
            options.resources = argv[i + 1];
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

// The per-effect table: its heading, then one row per effect.
inline void PrintTableHeading() {
    fmt::print("{:<16} {:>12} {:>12} {:>8} {:>12}\n", "effect", "gpu on ms", "1 copy ms", "ratio",
               "record us");
}
inline void PrintTableRow(const std::string& name, const std::vector<double>& on,
                          const std::vector<double>& ref, const std::vector<double>& recordMicros) {
    fmt::print("{:<16} {:>12.2f} {:>12.2f} {:>8.2f} {:>12.1f}\n", name, Median(on), Median(ref),
               Median(on) / std::max(Median(ref), 1e-6), Median(recordMicros));
}

// One row of the table: three warm-up frames of each, then rounds of the effect's frame
// and the reference frame alternated (each finished on the GPU), then recordRounds of the
// effect's frame recorded only (pipeline without its executor, which is put back after).
template <class OnFrame, class ReferenceFrame, class RecordFrame>
void MeasureRow(const std::string& name, int rounds, int recordRounds, OnFrame&& onFrame,
                ReferenceFrame&& referenceFrame, engine::RenderPipeline& pipeline,
                RecordFrame&& recordFrame) {
    for (int i = 0; i < 3; ++i) {
        onFrame();
        referenceFrame();
    }
    glFinish();
    std::vector<double> on, ref, record;
    for (int i = 0; i < rounds; ++i) {
        on.push_back(Milliseconds([&] {
            onFrame();
            glFinish();
        }));
        ref.push_back(Milliseconds([&] {
            referenceFrame();
            glFinish();
        }));
    }
    engine::FrameExecutor* executor = pipeline.executor;
    pipeline.executor = nullptr;
    for (int i = 0; i < recordRounds; ++i)
        record.push_back(Milliseconds([&] { recordFrame(); }) * 1000);
    pipeline.executor = executor;
    PrintTableRow(name, on, ref, record);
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
