// The screen effects, the final post effects and the scene effect components at
// 1334 x 750 on the headless device:
//   - per effect (every registered showcase): GPU frame time with the effect on
//     (recorded, executed, glFinish) as a ratio to the same camera's frame with one
//     plain full-screen copy instead, medians over alternated frames, and the CPU time
//     to record the frame (no executor);
//   - the map camera with the scan and the fog on (and the map lights and the light
//     effect when their family is built in): frames per second;
//   - 1,000 steady frames with every effect on: render textures (GL texture and
//     framebuffer each) the target pool creates;
//   - Rain, VertexBezier and Radar once running: heap allocations per frame.
//
//   screen_effects_bench [--frames N] [--resources DIR]
#include "engine/content/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/Volume.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/components/Radar.h"
#include "render/components/Rain.h"
#include "render/components/VertexBezier.h"
#include "render/effects/EffectFamilies.h"
#include "render/framework/CopyShader.h"
#include "render/framework/EffectFamily.h"

#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <string>

// Every allocation of the program is counted, to show what a component allocates per frame.
// (The replacement pairs malloc with free; the compiler cannot see that through new.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> g_allocations{0};
} // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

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

class OneCopyFeature : public RendererFeature {
public:
    class Pass : public RenderPass {
    public:
        void Execute(RenderContext& context, RenderingData& data) override {
            static const int id = NameId::Of("_BenchCopy");
            EffectPass::Record(context, "OneCopyPass", [&](CommandBuffer* cmd) {
                cmd->GetTemporaryRT(id, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0,
                                    TargetFilter::Bilinear);
                cmd->Blit(RenderTargetIdentifier::Camera(), RenderTargetIdentifier::Temporary(id), material,
                          0);
                cmd->ReleaseTemporaryRT(id);
            });
        }
        Material* material = nullptr;
    };
    void Create() override { pass.renderPassEvent = RenderPassEvent::BeforeRenderingPostProcessing; }
    void AddRenderPasses(CameraRenderer& renderer, RenderingData&) override { renderer.EnqueuePass(&pass); }
    Pass pass;
};

// A pipeline from the renderer-settings document with a global volume, drawing into a
// 1334 x 750 target per camera that holds the test picture at the start of each frame.
struct Stage {
    explicit Stage(const std::string& settingsText) {
        settings = std::make_unique<RendererSettings>(
            RendererSettings::Parse(settingsText, "RendererSettings.json"));
        settings->logErrors = false;
        settings->ApplyTo(pipeline.renderer);
        pipeline.executor = &gl;
        gl.presentToBackbuffer = false;
        volume = GameObject::Create("GlobalVolume");
        volume->AddComponent<Volume>()->profile = std::make_shared<VolumeProfile>();
        picture = EffectShowcases::TestPicture(kWidth, kHeight);
        picture->Apply();
    }
    ~Stage() { Object::DestroyImmediate(volume); }
    VolumeProfile& Profile() { return *volume->GetComponent<Volume>()->profile; }
    CameraData Camera(const std::string& name) {
        auto& target = targets[name];
        if (!target) {
            target = std::make_shared<RenderTexture>(
                RenderTextureDescriptor{
                    .width = kWidth, .height = kHeight, .colorFormat = RenderTextureFormat::RGBA8},
                name);
            gl.SetCameraTarget(name, target);
        }
        CameraData c = CameraData::Make(name, kWidth, kHeight);
        c.clearFlags = ClearNone;
        return c;
    }
    void Frame(const std::vector<std::string>& names) {
        std::vector<CameraData> cameras;
        for (const auto& n : names) {
            cameras.push_back(Camera(n));
            if (pipeline.executor)
                Graphics::Blit(picture.get(), targets[n].get());
        }
        pipeline.RenderFrame(cameras);
    }
    std::unique_ptr<RendererSettings> settings;
    RenderPipeline pipeline;
    GlFrameExecutor gl;
    GameObject* volume = nullptr;
    std::shared_ptr<Texture2D> picture;
    std::map<std::string, std::shared_ptr<RenderTexture>> targets;
};

// Switches a component of a family that may not be built in, by its registered name.
bool SwitchOnByName(VolumeProfile& profile, const std::string& type) {
    const auto* entry = VolumeComponentRegistry::Find(type);
    if (!entry)
        return false;
    auto component = entry->factory();
    if (auto* enable = dynamic_cast<BoolParameter*>(component->FindParameter("Enable"))) {
        enable->overrideState = true;
        enable->SetValue(true);
    }
    profile.components.push_back(std::move(component));
    return true;
}

template <class F> double AllocationsPerFrame(int frames, F&& frame) {
    for (int i = 0; i < 10; ++i)
        frame();
    const long before = g_allocations.load();
    for (int i = 0; i < frames; ++i)
        frame();
    return static_cast<double>(g_allocations.load() - before) / frames;
}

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
    if (!in) {
        fmt::print(stderr, "screen_effects_bench: no {}/RendererSettings.json\n", resources);
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    fmt::print("screen effects on {}, {} x {}\n", device->RendererName(), kWidth, kHeight);
    fmt::print("{:<16} {:>12} {:>12} {:>8} {:>12}\n", "effect", "gpu on ms", "1 copy ms", "ratio",
               "record us");

    Material copy(CopyShader::Get());
    const auto& showcases = EffectShowcases::All();
    for (const EffectShowcase& s : showcases) {
        VolumeManager::Instance().ResetStack();
        Stage stage(s.settings.empty() ? text.str() : s.settings);
        if (s.switchOn)
            s.switchOn(stage.Profile());
        Stage reference(R"({"renderers": [{"features": []}]})");
        reference.pipeline.renderer.AddFeature<OneCopyFeature>()->pass.material = &copy;
        const std::vector<std::string> cameras = {s.camera};
        for (int i = 0; i < 3; ++i) {
            stage.Frame(cameras);
            reference.Frame(cameras);
        }
        glFinish();
        std::vector<double> on, ref, record;
        for (int i = 0; i < 30; ++i) {
            on.push_back(Milliseconds([&] {
                stage.Frame(cameras);
                glFinish();
            }));
            ref.push_back(Milliseconds([&] {
                reference.Frame(cameras);
                glFinish();
            }));
        }
        stage.pipeline.executor = nullptr;
        for (int i = 0; i < 300; ++i)
            record.push_back(Milliseconds([&] { stage.Frame(cameras); }) * 1000);
        fmt::print("{:<16} {:>12.2f} {:>12.2f} {:>8.2f} {:>12.1f}\n", s.name, Median(on), Median(ref),
                   Median(on) / std::max(Median(ref), 1e-6), Median(record));
    }

    // The world map: scan (on by default) and fog, with the map lights and the light
    // effect when their family is registered.
    {
        VolumeManager::Instance().ResetStack();
        Stage map(text.str());
        SwitchOnByName(map.Profile(), "FogVolume");
        const bool lights = SwitchOnByName(map.Profile(), "MapAddLightsVolume") &&
                            SwitchOnByName(map.Profile(), "LightEffectVolume");
        const std::vector<std::string> cameras = {"obj_mapCamera"};
        for (int i = 0; i < 10; ++i)
            map.Frame(cameras);
        glFinish();
        const double ms = Milliseconds([&] {
            for (int i = 0; i < 100; ++i)
                map.Frame(cameras);
            glFinish();
        });
        fmt::print("map camera, scan + fog{}: {:.1f} frames/s ({:.2f} ms a frame)\n",
                   lights ? " + map lights + light effect" : " (no lights family built in)", 100000.0 / ms,
                   ms / 100);
    }

    // Every effect on, every camera they take, frame after frame.
    {
        VolumeManager::Instance().ResetStack();
        Stage all(text.str());
        std::set<std::string> names;
        for (const EffectShowcase& s : showcases) {
            if (s.switchOn && s.settings.empty())
                s.switchOn(all.Profile());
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
        fmt::print("steady: {} frames with all {} effects on ({} cameras): {} render textures created, "
                   "{} pooled, median frame {:.2f} ms\n",
                   frames, showcases.size(), cameras.size(), all.gl.Pool().Created() - createdBefore,
                   all.gl.Pool().Allocated(), Median(times));
    }

    // The scene components, once running.
    {
        auto* rainGo = GameObject::Create("Rain");
        auto* rain = rainGo->AddComponent<Rain>();
        rain->mat = std::make_shared<Material>(nullptr);
        rain->tileOffset = 3;
        rain->tilePosOffset = 0.3f;
        rain->Start();
        const double rainAllocs = AllocationsPerFrame(frames, [&] { rain->Step(1.0f / 60); });

        auto* pathGo = GameObject::Create("Path");
        pathGo->AddComponent<MeshRenderer>()->SetMaterial(std::make_shared<Material>(nullptr));
        auto* bezier = pathGo->AddComponent<VertexBezier>();
        bezier->EndPos = {10, 0, 0};
        bezier->MidPos0 = {0, 10, 0};
        bezier->Start();
        const double bezierAllocs = AllocationsPerFrame(frames, [&] { bezier->Update(); });

        GameObject::Create("radar")->AddComponent<MeshRenderer>()->SetMesh(std::make_shared<Mesh>());
        auto* radarGo = GameObject::Create("Chart");
        radarGo->AddComponent<MeshRenderer>();
        auto* radar = radarGo->AddComponent<Radar>();
        radar->vertices.assign(7, {});
        radar->Start();
        const double radarAllocs = AllocationsPerFrame(frames, [&] {
            radar->vertices[2].z = 1.5f;
            radar->LateUpdate();
        });
        fmt::print("allocations per frame once running: Rain {:.2f}, VertexBezier {:.2f}, Radar {:.2f}\n",
                   rainAllocs, bezierAllocs, radarAllocs);
    }
    return 0;
}
