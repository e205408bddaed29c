// Every registered effect showcase at 1334 x 750 on the headless device, each on its
// sheet content (battle effects in the battle scene):
//   - what the effect adds to its camera's frame (recorded, executed, glFinish; the frame
//     with the effect off and on alternated with one full-screen copy, medians) and that
//     as a ratio to the copy, the unit every effect bench uses;
//   - CPU time to record the effect's frame (no executor);
//   - steady state: after warm-up, 1,000 frames with every effect on, counting the
//     render textures (each a GL texture with its framebuffer) the target pool creates.
//
//   effects_bench [--frames N] [--resources DIR] [--effect NAME]
#include "benches/support/EffectBenchSupport.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderPipeline.h"
#include "render/showcase/Showcases.h"

#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <set>
#include <string>

using namespace engine;

namespace {

constexpr int kWidth = 1334;
constexpr int kHeight = 750;

} // namespace

int main(int argc, char** argv) {
    const effectbench::Options options = effectbench::ParseOptions(argc, argv);
    const int frames = options.frames;
    const std::string& resources = options.resources;
    const effectbench::ShowcaseBench bench(options);
    std::string settings;
    if (!effectbench::ReadSettings(resources, "effects_bench", settings))
        return 2;
    fmt::print("{} on {}, {} x {}\n", "effects", bench.device->RendererName(), kWidth, kHeight);
    effectbench::PrintCostHeading();
    effectbench::CopyReference copy(kWidth, kHeight);
    const auto& showcases = EffectShowcases::All();
    for (const EffectShowcase& s : showcases)
        if (options.effect.empty() || options.effect == s.name)
            effectbench::MeasureShowcase(s, settings, kWidth, kHeight, 40, copy);

    // Every effect on, every camera they take, frame after frame.
    if (showcases.empty())
        return 0;
    ShowcaseStage all(showcases.front(), settings, kWidth, kHeight);
    std::set<std::string> names;
    for (const EffectShowcase& s : showcases) {
        all.SwitchOn(s);
        names.insert(s.camera);
    }
    const std::vector<std::string> cameras(names.begin(), names.end());
    const int created = effectbench::SteadyFrames(frames, showcases.size(), cameras.size(), all.gl,
                                                  [&] { all.Frame(cameras); });
    return created == 0 ? 0 : 1;
}
