// Every registered effect showcase at 1334 x 750 on the headless device:
//   - GPU frame time with the effect on (recorded, executed, glFinish), as a ratio to the
//     same camera's frame with one plain full-screen copy instead, medians over
//     alternated frames;
//   - CPU time to record the effect's frame (no executor);
//   - steady state: after warm-up, 1,000 frames with every effect on, counting the
//     render textures (each a GL texture with its framebuffer) the target pool creates.
//
//   effects_bench [--frames N] [--resources DIR]
#include "engine/content/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderPipeline.h"
#include "render/effects/EffectFamilies.h"
#include "render/effects/ShowcaseStage.h"
#include "render/framework/CopyShader.h"

#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace engine;

namespace {

constexpr int kWidth = 1334;
constexpr int kHeight = 750;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <class F> double Milliseconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The reference frame: the camera's image copied once, full size, into a temporary.
class OneCopyPass : public RenderPass {
public:
    void Execute(RenderContext& context, RenderingData& data) override {
        static const int id = NameId::Of("_BenchCopy");
        CommandBuffer* cmd = CommandBufferPool::Get("OneCopyPass");
        cmd->GetTemporaryRT(id, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0,
                            TargetFilter::Bilinear);
        cmd->Blit(RenderTargetIdentifier::Camera(), RenderTargetIdentifier::Temporary(id), material, 0);
        cmd->ReleaseTemporaryRT(id);
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
    Material* material = nullptr;
};

class OneCopyFeature : public RendererFeature {
public:
    void Create() override { pass.renderPassEvent = RenderPassEvent::BeforeRenderingPostProcessing; }
    void AddRenderPasses(CameraRenderer& renderer, RenderingData&) override { renderer.EnqueuePass(&pass); }
    OneCopyPass pass;
};

} // namespace

int main(int argc, char** argv) {
    int frames = 1000;
    std::string resources = Paths::ExecutableDir() + "/../content/package/Resources";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--frames")
            frames = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--resources")
            resources = argv[i + 1];
    }
    Log::SetStderrEnabled(false);
    auto device = GfxDevice::Create({.mode = DeviceMode::Headless, .width = 64, .height = 64});
    Engine engine({.clock = std::make_shared<ManualClock>()});
    Resources::SetRoot(resources);
    RegisterEffectFamilies();
    std::ifstream in(resources + "/RendererSettings.json");
    std::stringstream text;
    text << in.rdbuf();
    fmt::print("{} on {}, {} x {}\n", "effects", device->RendererName(), kWidth, kHeight);
    fmt::print("{:<16} {:>12} {:>12} {:>8} {:>12}\n", "effect", "gpu on ms", "1 copy ms", "ratio",
               "record us");

    Material copy(CopyShader::Get());
    const auto& showcases = EffectShowcases::All();
    for (const EffectShowcase& s : showcases) {
        ShowcaseStage stage(s, text.str(), kWidth, kHeight);
        stage.SwitchOn();
        stage.Frame();
        const std::vector<CameraData> cameras = {stage.Camera(s.camera)};
        RenderPipeline reference;
        GlFrameExecutor referenceGl;
        reference.executor = &referenceGl;
        referenceGl.presentToBackbuffer = false;
        referenceGl.SetCameraTarget(s.camera, stage.gl.CameraTarget(s.camera));
        reference.renderer.AddFeature<OneCopyFeature>()->pass.material = &copy;
        for (int i = 0; i < 3; ++i) {
            stage.pipeline.RenderFrame(cameras);
            reference.RenderFrame(cameras);
        }
        glFinish();
        std::vector<double> on, ref, record;
        for (int i = 0; i < 40; ++i) {
            on.push_back(Milliseconds([&] {
                stage.pipeline.RenderFrame(cameras);
                glFinish();
            }));
            ref.push_back(Milliseconds([&] {
                reference.RenderFrame(cameras);
                glFinish();
            }));
        }
        stage.pipeline.executor = nullptr;
        for (int i = 0; i < 400; ++i)
            record.push_back(Milliseconds([&] { stage.pipeline.RenderFrame(cameras); }) * 1000);
        stage.pipeline.executor = &stage.gl;
        fmt::print("{:<16} {:>12.2f} {:>12.2f} {:>8.2f} {:>12.1f}\n", s.name, Median(on), Median(ref),
                   Median(on) / std::max(Median(ref), 1e-6), Median(record));
    }

    // Every effect on, every camera they take, frame after frame.
    if (showcases.empty())
        return 0;
    ShowcaseStage all(showcases.front(), text.str(), kWidth, kHeight);
    std::set<std::string> names;
    for (const EffectShowcase& s : showcases) {
        all.SwitchOn(s);
        names.insert(s.camera);
    }
    const std::vector<std::string> cameras(names.begin(), names.end());
    for (int i = 0; i < 10; ++i)
        all.Frame(cameras);
    const int createdBefore = all.gl.Pool().Created();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
        times.push_back(Milliseconds([&] {
            all.Frame(cameras);
            glFinish();
        }));
    const int created = all.gl.Pool().Created() - createdBefore;
    fmt::print(
        "steady: {} frames with all {} effects on ({} cameras): {} render textures created, {} pooled, "
        "median frame {:.2f} ms\n",
        frames, showcases.size(), cameras.size(), created, all.gl.Pool().Allocated(), Median(times));
    return created == 0 ? 0 : 1;
}
