// The battle effects (volumetric lights, masks, projected shadows, plane reflection) in
// the battle test scene at 1334 x 750 on the current device: per effect, what it adds to
// the scene's frame (the frame without and with it alternated with one full-screen copy,
// medians), that as a ratio to the copy (the unit of every effect bench) and its CPU
// record time; all of them on, frames per second; and 1,000 steady frames with all on, counting
// the render textures (each with its framebuffer) the pipeline creates.
//
//   battle_effects_bench [--frames N]            the table (medians over N frames, 60)
//   battle_effects_bench --sheet out.png         the scene with each effect off and on
//   battle_effects_bench --benchmark_filter=...  the record times as Google benchmarks
#include "benches/support/EffectBenchSupport.h"
#include "engine/content/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture2D.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/SceneRendererSource.h"
#include "engine/pipeline/Volume.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/effects/EffectFamilies.h"
#include "render/framework/RendererSettings.h"
#include "render/masks/CombatToneMappingVolume.h"
#include "render/masks/ToneMappingVolume.h"
#include "render/shadows/PlaneReflectionVolume.h"
#include "render/shadows/ProjShadow.h"
#include "render/shadows/ProjShadowVolume.h"
#include "render/showcase/BattleTestScene.h"
#include "render/volumetric/MeshVolumetricLightVolume.h"
#include "render/volumetric/ZoomVolumetricLightVolume.h"
#include "tests/support/HeadlessEngine.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The scene's target, the copy textures and the sheet all take their size from here, so an effect
// is compared with a copy of equal pixel count.
constexpr int kWidth = 1334;
constexpr int kHeight = 750;
// The features of the renderer-settings document this bench switches.
const char* const kBattleFeatures[] = {"DepthNormals",         "Hair",
                                       "ToneMapping",          "CombatToneMapping",
                                       "ProjShadow",           "PlaneReflection",
                                       "MeshVolumetricLight",  "ZoomVolumetricLight",
                                       "VolumetricLightShafts"};

// One row of the table or the sheet: the renderer features to activate and the volume components
// that go with them. A null mask means the sheet shows the camera image.
struct Effect {
    const char* name;
    // Features on besides none (the document's feature names).
    std::vector<const char*> features;
    // Must hold something callable, because SelectAll calls it without a null test; effects that
    // need no volume component carry an empty lambda.
    std::function<void(engine::VolumeProfile&)> switchOn;
    // The global texture a mask effect publishes (shown in the contact sheet).
    const char* mask = nullptr;
};

// Adds a component of type T with its overrides set and Enable on, and returns it so the caller
// can fill in further parameters. T needs an Enable member.
template <class T> T* On(engine::VolumeProfile& p) {
    T* c = p.Add<T>();
    c->SetAllOverridesTo(true);
    c->Enable->SetValue(true);
    return c;
}

std::vector<Effect> Effects() {
    return {
        {"DepthNormals", {"DepthNormals"}, [](engine::VolumeProfile&) {}, "_CameraDepthNormalsTexture"},
        {"Hair", {"Hair"}, [](engine::VolumeProfile&) {}, "_HairMask"},
        {"ToneMapping",
         {"ToneMapping"},
         [](engine::VolumeProfile& p) {
             On<ToneMappingVolume>(p)->Mask->SetValue(BattleTestScene::kRoleMask);
         },
         "_ToneMappingMask"},
        {"CombatToneMapping",
         {"CombatToneMapping"},
         [](engine::VolumeProfile& p) {
             On<CombatToneMappingVolume>(p)->Mask->SetValue(BattleTestScene::kRoleMask);
         },
         "_CombatRoleMask"},
        {"ProjShadow",
         {"ProjShadow"},
         [](engine::VolumeProfile& p) {
             On<ProjShadowVolume>(p)->ShadowMask->SetValue(BattleTestScene::kRoleMask);
         }},
        {"PlaneReflection",
         {"PlaneReflection"},
         [](engine::VolumeProfile& p) { On<PlaneReflectionVolume>(p); }},
        {"MeshVolumetricLight",
         {"MeshVolumetricLight"},
         [](engine::VolumeProfile& p) { On<MeshVolumetricLightVolume>(p); }},
        {"ZoomVolumetricLight",
         {"ZoomVolumetricLight"},
         [](engine::VolumeProfile& p) {
             auto* c = On<ZoomVolumetricLightVolume>(p);
             c->focusPower->SetValue(0.6f);
             c->focusDetail->SetValue(12);
             c->focusScreenPosition->SetValue({0, 225}); // pixels of 1334 from the centre
             c->layerMask->SetValue(BattleTestScene::kRoleMask);
         }},
        {"VolumetricLightShafts", {"VolumetricLightShafts"}, [](engine::VolumeProfile&) {}},
    };
}

// Made on the first call rather than at program start, when main has not yet created the device.
// Later calls share the same texture.
std::shared_ptr<engine::Texture2D> BlackPixel() {
    static auto black = [] {
        auto t = std::make_shared<engine::Texture2D>(1, 1);
        t->SetPixel(0, 0, {0, 0, 0, 1});
        t->Apply();
        return t;
    }();
    return black;
}

double Millis(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The battle scene with the content renderer settings, on one device.
class Stage {
public:
    Stage() {
        engine::VolumeManager::Instance().ResetStack();
        pipeline.executor = &gl;
        gl.renderers = &renderers;
        gl.presentToBackbuffer = false;
        settings = std::make_unique<RendererSettings>(
            RendererSettings::Load(engine::Resources::Root() + "/RendererSettings.json"));
        settings->ApplyTo(pipeline.renderer);
        volume = engine::GameObject::Create("GlobalVolume");
        volume->AddComponent<engine::Volume>()->profile = std::make_shared<engine::VolumeProfile>();
        scene = BattleTestScene::Build();
        // Heads on the face and hair layers, so the hair mask has something to mark.
        scene.AddHeads();
        scene.DrawInto(kWidth, kHeight, gl);
    }
    ~Stage() {
        for (engine::GameObject* go : scene.objects)
            engine::Object::DestroyImmediate(go);
        engine::Object::DestroyImmediate(volume);
        engine::VolumeManager::Instance().ResetStack();
    }
    // Only the named features of the battle set on (the others of the document stay).
    void Select(const std::vector<const char*>& on,
                const std::function<void(engine::VolumeProfile&)>& switchOn) {
        for (auto& f : pipeline.renderer.Features())
            for (const char* name : kBattleFeatures)
                if (f->name == name)
                    f->isActive = std::find_if(on.begin(), on.end(),
                                               [&](const char* n) { return f->name == n; }) != on.end();
        Profile().components.clear();
        if (switchOn)
            switchOn(Profile());
        // A switched-off shadow or reflection leaves its last texture published; the
        // scene's neutral values make each measurement start from the plain ground.
        engine::Shader::SetGlobalTexture("_ShadowRT", engine::Texture2D::White());
        engine::Shader::SetGlobalTexture("_PlaneReflectionTexture", BlackPixel());
    }
    // Every effect of the table on at once.
    void SelectAll() {
        std::vector<const char*> all;
        for (const Effect& e : Effects())
            for (const char* f : e.features)
                all.push_back(f);
        Select(all, [](engine::VolumeProfile& p) {
            for (const Effect& e : Effects())
                e.switchOn(p);
        });
    }
    engine::VolumeProfile& Profile() { return *volume->GetComponent<engine::Volume>()->profile; }
    void Frame() {
        pipeline.RenderFrame({engine::CameraData::FromCamera(*scene.camera)});
        gl.EndFrame();
    }
    // GPU and CPU time of one frame, finished.
    double TimedFrame() {
        glFinish();
        const auto t0 = std::chrono::steady_clock::now();
        Frame();
        glFinish();
        return Millis(std::chrono::steady_clock::now() - t0);
    }
    double RecordOnly() {
        const auto t0 = std::chrono::steady_clock::now();
        engine::CameraFrame f = pipeline.renderer.RecordCamera(engine::CameraData::FromCamera(*scene.camera));
        benchmark::DoNotOptimize(f);
        return Millis(std::chrono::steady_clock::now() - t0);
    }

    // Declared before the pipeline that points at it, so it is destroyed after the pipeline.
    engine::GlFrameExecutor gl;
    engine::SceneRendererSource renderers;
    engine::RenderPipeline pipeline;
    std::unique_ptr<RendererSettings> settings;
    // The volume's object is a raw pointer; the destructor destroys it explicitly.
    engine::GameObject* volume = nullptr;
    BattleTestScene scene;
};

int Table(int frames) {
    Stage stage;
    effectbench::CopyReference copy(kWidth, kHeight);
    std::printf("battle scene %dx%d; each effect: the scene's frame without and with it, alternated with one "
                "full-screen copy\n",
                kWidth, kHeight);
    effectbench::PrintCostHeading();
    for (const Effect& e : Effects()) {
        const auto cost = effectbench::MeasureAlternated(
            frames,
            [&] {
                stage.Select({}, nullptr);
                stage.Frame();
            },
            [&] {
                stage.Select(e.features, e.switchOn);
                stage.Frame();
            },
            copy);
        std::vector<double> rec;
        for (int i = 0; i < frames; ++i)
            rec.push_back(stage.RecordOnly());
        effectbench::PrintCostRow(e.name, cost, effectbench::Median(rec) * 1000);
    }

    // All on.
    stage.SelectAll();
    for (int i = 0; i < 5; ++i)
        stage.Frame();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        stage.TimedFrame();
    const double seconds = Millis(std::chrono::steady_clock::now() - t0) / 1000;
    std::printf("all on: %.1f frames per second\n", frames / seconds);

    const int created = stage.gl.Pool().Created();
    for (int i = 0; i < 1000; ++i)
        stage.Frame();
    std::printf("1000 steady frames, all on: %d render textures created (%d allocated)\n",
                stage.gl.Pool().Created() - created, stage.gl.Pool().Allocated());
    return 0;
}

// The scene with each effect off and on, one row each, as a PNG.
int Sheet(const std::string& path) {
    Stage stage;
    const std::vector<Effect> effects = Effects();
    // Integer division gives cells of 444 x 250 pixels. With two columns and nine effects the
    // sheet is 888 x 2250, at four bytes a pixel.
    const int w = kWidth / 3, h = kHeight / 3;
    const int rows = static_cast<int>(effects.size());
    std::vector<uint8_t> rgba(static_cast<size_t>(w * 2 * h * rows * 4));
    auto paste = [&](int row, int column, const engine::Texture2D& image) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Picks one source pixel per cell pixel, without filtering. Scaling by the image's
                // own size lets a mask of another size fill the cell, and since x stays below w
                // the result stays below the width.
                const engine::Color c = image.GetPixel(x * image.Width() / w, y * image.Height() / h);
                // One line of the sheet spans both columns, 2 * w pixels. The first pixel of row
                // 1, column 1 is at 250 * 888 + 444 = 222444, times 4 for the byte offset.
                uint8_t* p = &rgba[(static_cast<size_t>((row * h + y) * w * 2 + column * w + x)) * 4];
                // Clamping comes first because a colour may lie outside 0 to 1, and converting an
                // out-of-range float to a byte is undefined. The cast cuts off the fraction, so
                // 0.5 becomes 127.
                p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255);
                p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255);
                p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255);
                p[3] = 255;
            }
    };
    for (int row = 0; row < rows; ++row) {
        const Effect& e = effects[static_cast<size_t>(row)];
        // The plain picture is drawn again for each row, after the previous row's effect has been
        // switched off.
        stage.Select({}, nullptr);
        stage.Frame();
        paste(row, 0, *stage.scene.camera->targetTexture->ReadPixels());
        stage.Select(e.features, e.switchOn);
        stage.Frame();
        // A mask pass changes no pixel of the camera: its row shows the mask it published.
        std::shared_ptr<engine::Texture2D> on = stage.scene.camera->targetTexture->ReadPixels();
        // If the published texture is absent or not a render texture, the camera image read above
        // stays in place.
        if (e.mask)
            if (auto rt = std::dynamic_pointer_cast<engine::RenderTexture>(
                    engine::Shader::Globals().GetTexture(e.mask)))
                on = rt->ReadPixels();
        paste(row, 1, *on);
        std::printf("%s\n", e.name);
    }
    if (!engine::image::WritePng(path, w * 2, h * rows, rgba.data())) {
        std::fprintf(stderr, "battle_effects_bench: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("written %s (%d x %d): each row one effect, off on the left, on on the right\n", path.c_str(),
                w * 2, h * rows);
    return 0;
}

// The stage is built and the effects are switched on outside the loop, so the benchmark times only
// the recording.
void BM_RecordAllOn(benchmark::State& state) {
    Stage stage;
    stage.SelectAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(stage.RecordOnly());
}
BENCHMARK(BM_RecordAllOn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    auto device = kestrel::test::HeadlessDevice(64, 64);
    engine::Engine engine({.clock = std::make_shared<engine::ManualClock>()});
    if (const char* source = std::getenv("KESTREL_SOURCE_DIR"))
        engine::Resources::SetRoot(std::string(source) + "/content/Resources");
    else
        engine::Resources::SetRoot(KESTREL_SOURCE_DIR "/content/Resources");
    RegisterEffectFamilies();
    int frames = 60;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc)
            return Sheet(argv[i + 1]);
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(std::atoi(argv[i + 1]), 5);
        if (std::strncmp(argv[i], "--benchmark", 11) == 0) {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            return 0;
        }
    }
    return Table(frames);
}
