// Every registered effect showcase at 1334 x 750 on the headless device:
//   - GPU frame time with the effect on (recorded, executed, glFinish), as a ratio to the
//     same camera's frame with one plain full-screen copy instead, medians over
//     alternated frames;
//   - CPU time to record the effect's frame (no executor);
//   - steady state: after warm-up, 1,000 frames with every effect on, counting the
//     render textures (each a GL texture with its framebuffer) the target pool creates.
//
//   effects_bench [--frames N] [--resources DIR]
#include "benches/support/EffectBenchSupport.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderPipeline.h"
#include "render/framework/CopyShader.h"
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
    effectbench::PrintTableHeading();

    Material copy(CopyShader::Get());
    const auto& showcases = EffectShowcases::All();
    for (const EffectShowcase& s : showcases) {
        ShowcaseStage stage(s, settings, kWidth, kHeight);
        stage.SwitchOn();
        stage.Frame();
        const std::vector<CameraData> cameras = {stage.Camera(s.camera)};
        RenderPipeline reference;
        GlFrameExecutor referenceGl;
        reference.executor = &referenceGl;
        referenceGl.presentToBackbuffer = false;
        referenceGl.SetCameraTarget(s.camera, stage.gl.CameraTarget(s.camera));
        reference.renderer.AddFeature<effectbench::OneCopyFeature>()->pass.material = &copy;
        effectbench::MeasureRow(
            s.name, 40, 400, [&] { stage.pipeline.RenderFrame(cameras); },
            [&] { reference.RenderFrame(cameras); }, stage.pipeline,
            [&] { stage.pipeline.RenderFrame(cameras); });
    }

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
