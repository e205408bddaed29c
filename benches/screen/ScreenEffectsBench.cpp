// The screen effects, the final post effects and the scene effect components at
// 1334 x 750 on the headless device:
//   - per screen and final post effect, on its sheet content (the galaxy behind the
//     battle scene): what it adds to its camera's frame (the frame off and on alternated
//     with one full-screen copy, medians), that as a ratio to the copy (the unit of every
//     effect bench), and the CPU time to record the frame (no executor);
//   - the map camera with the scan and the fog on (and the map lights and the light
//     effect when their family is built in): frames per second;
//   - 1,000 steady frames with every screen effect on: render textures (GL texture and
//     framebuffer each) the target pool creates;
//   - Rain, VertexBezier and Radar once running: heap allocations per frame.
//
//   screen_effects_bench [--frames N] [--resources DIR] [--effect NAME]
#include "benches/support/EffectBenchSupport.h"
#include "engine/core/GameObject.h"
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
#include "render/framework/EffectFamily.h"

#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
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

// The showcases of this bench: the screen and final post families. The battle effects
// are measured in the battle scene (battle_effects_bench), the rest in effects_bench.
bool IsScreenEffect(const std::string& name) {
    static const std::set<std::string> names = {"Fog",         "SceneFog",   "Galaxy",        "SNN",
                                                "RainScreen",  "ScanEffect", "TransferStage", "RetroFilter",
                                                "BattleFlash", "ChineseInk"};
    return names.count(name) > 0;
}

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
    const effectbench::Options options = effectbench::ParseOptions(argc, argv);
    const int frames = options.frames;
    const std::string& resources = options.resources;
    const effectbench::ShowcaseBench bench(options);
    std::string settings;
    if (!effectbench::ReadSettings(resources, "screen_effects_bench", settings))
        return 2;
    fmt::print("screen effects on {}, {} x {}\n", bench.device->RendererName(), kWidth, kHeight);
    effectbench::PrintCostHeading();
    effectbench::CopyReference copy(kWidth, kHeight);
    std::vector<const EffectShowcase*> screen;
    for (const EffectShowcase& s : EffectShowcases::All())
        if (IsScreenEffect(s.name))
            screen.push_back(&s);
    for (const EffectShowcase* s : screen)
        if (options.effect.empty() || options.effect == s->name)
            effectbench::MeasureShowcase(*s, settings, kWidth, kHeight, 30, copy);

    // The world map: scan (on by default) and fog, with the map lights and the light
    // effect when their family is registered.
    {
        VolumeManager::Instance().ResetStack();
        Stage map(settings);
        SwitchOnByName(map.Profile(), "FogVolume");
        const bool lights = SwitchOnByName(map.Profile(), "MapAddLightsVolume") &&
                            SwitchOnByName(map.Profile(), "LightEffectVolume");
        const std::vector<std::string> cameras = {"obj_mapCamera"};
        for (int i = 0; i < 10; ++i)
            map.Frame(cameras);
        glFinish();
        const double ms = effectbench::Milliseconds([&] {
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
        Stage all(settings);
        std::set<std::string> names;
        for (const EffectShowcase* s : screen) {
            if (s->switchOn && s->settings.empty())
                s->switchOn(all.Profile());
            names.insert(s->camera);
        }
        const std::vector<std::string> cameras(names.begin(), names.end());
        effectbench::SteadyFrames(frames, screen.size(), cameras.size(), all.gl, [&] { all.Frame(cameras); });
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
