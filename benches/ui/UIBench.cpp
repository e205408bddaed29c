// UI drawing costs on this machine's GL: the map editor's full load (5,300 cell sprites
// and 2,500 number labels at 1920 x 1080) and twice that, unchanged, with one widget
// recoloured or moved, with every widget recoloured, and drawn every frame (another draw
// hook on the camera: no frame to copy back, the widgets' vertices still cached); and
// building the glyph atlas for 3,000 CJK characters.
//
// The CPU column is the whole process's, the GL driver's threads included.
//
//   ui_bench --benchmark_counters_tabular=true
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "tests/support/HeadlessEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace engine;

namespace {

// Owns the device and the engine for one map picture. The widget pointers are bare and serve the
// benchmarks for changing single widgets; they must not be used once the scene is gone.
struct MapScene {
    std::unique_ptr<GfxDevice> device;
    std::unique_ptr<Engine> engine;
    std::vector<UISprite*> sprites;
    std::vector<UILabel*> labels;
    // Multiplies the widget counts. Scene() compares it with the size asked for to decide whether
    // the scene can be kept.
    int scale = 0;

    explicit MapScene(int widgetScale) : scale(widgetScale) {
        Log::SetStderrEnabled(false);
        // The device comes first because the engine, texture and widgets are set up on top of it;
        // the destructor goes the other way round.
        device = kestrel::test::HeadlessDevice(1920, 1080);
        engine = kestrel::test::ManualClockEngine();
        UIRoot::Setup ui = UIRoot::Create();
        ui.camera->clearFlags = CameraClearFlags::SolidColor;
        // A diamond cell sprite in an atlas, as the editor's item templates use.
        auto tex = std::make_shared<Texture2D>(64, 32);
        // Sets the texels whose scaled distances from the centre (32, 16) add up to 1 or less.
        // (48, 8) gives 0.5 + 0.5 and is inside; the corner (0, 0) gives 2 and is left out.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                if (std::abs(x - 32) / 32.0f + std::abs(y - 16) / 16.0f <= 1)
                    tex->SetPixel(x, y, Color::White());
        auto atlas = std::make_shared<UIAtlas>(tex);
        atlas->AddSprite({"cell", 0, 0, 64, 32});
        // 67 x 38 staggered cells over the picture, five layers deep where needed (ten
        // at twice the widgets).
        GameObject* content = GameObject::Create("Content", ui.root->transform());
        content->SetLayer(UIRoot::DefaultLayer);
        for (int i = 0; i < 5300 * scale; ++i) {
            // 67 x 38 is 2,546 cells, and i = 2546 starts again at cell 0. At scale 1 the grid is
            // filled twice and its first 208 cells a third time.
            const int cell = i % 2546, col = cell % 67, row = cell / 67;
            GameObject* item = GameObject::Create("Item", content->transform());
            item->SetLayer(UIRoot::DefaultLayer);
            // Cells are 30 apart both ways, with odd columns 15 lower. i = 68 is column 1, row 1,
            // and lands at (-1070, 515). A sprite is 60 wide, so it overlaps its neighbours.
            item->transform()->SetLocalPosition(
                {-1100.0f + col * 30.0f, 560.0f - row * 30.0f - (col % 2) * 15.0f, 0});
            auto* s = item->AddComponent<UISprite>();
            s->SetAtlas(atlas);
            s->SetSpriteName("cell");
            s->SetDimensions(60, 30);
            // Seventeen hues in turn, at half opacity, so overlapping cells have to be blended and
            // their drawing order shows in the picture.
            s->SetColor(Color::HSVToRGB((i % 17) / 17.0f, 0.6f, 1) * Color(1, 1, 1, 0.5f));
            // Depth grows to the right and downwards, from 0 to 103, and many sprites share a
            // value. A label is one above its own sprite.
            s->SetDepth(col + row);
            sprites.push_back(s);
            // Each even i gets a label until the limit is met: at scale 1 the 2,500th goes to i =
            // 4998. The texts are the even numbers from 0 to 98, so only 50 different ones occur.
            if (labels.size() < 2500u * scale && i % 2 == 0) {
                GameObject* text = GameObject::Create("Id", item->transform());
                text->SetLayer(UIRoot::DefaultLayer);
                auto* l = text->AddComponent<UILabel>();
                l->SetDimensions(40, 20);
                l->SetFontSize(14);
                l->SetText(std::to_string(i % 100));
                l->SetDepth(col + row + 1);
                labels.push_back(l);
            }
        }
    }
    // Reverse of the constructor: the drawer is invalidated while the engine and device still
    // exist, then the engine goes, and the device last.
    ~MapScene() {
        UIDrawer::Invalidate();
        engine.reset();
        device.reset();
    }
    // The statistics are reset after the step and before drawing, so Counters reports the last
    // frame alone and not a sum over the passes.
    void Frame() {
        engine->StepFrames(1);
        Graphics::ResetStats();
        UIDrawer::ResetStats();
        Camera::RenderAll();
        Graphics::Finish();
    }
    // A frame of the tools' loop: drawn only when something changed.
    void LoopFrame() {
        engine->StepFrames(1);
        Graphics::ResetStats();
        UIDrawer::ResetStats();
        // Finish is called only if something was drawn, so an unchanged frame costs just the step
        // and the test for changes.
        if (Camera::RenderIfChanged())
            Graphics::Finish();
    }
};

// One scene at a time (one engine per process): made again when the size changes.
std::unique_ptr<MapScene> g_scene;

MapScene& Scene(int scale = 1) {
    if (!g_scene || g_scene->scale != scale) {
        // The old scene has to go first. make_unique would otherwise build the new one before the
        // assignment freed the old, and two engines would exist at once.
        g_scene.reset();
        g_scene = std::make_unique<MapScene>(scale);
    }
    return *g_scene;
}

void Counters(benchmark::State& state) {
    const UIDrawStats& s = UIDrawer::LastStats();
    state.counters["widgets"] = s.widgets;
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["rebuilt_panels"] = s.rebuiltPanels;
    state.counters["updated_widgets"] = s.updatedWidgets;
    state.counters["reused_frames"] = s.reusedFrames;
    state.counters["redrawn_px"] = static_cast<double>(s.redrawnPixels);
}

void Unchanged(benchmark::State& state, int scale) {
    MapScene& s = Scene(scale);
    // Draws once before timing, so the cost of a new scene, or of changes left by an earlier
    // benchmark, stays out of the result.
    s.Frame();
    for (auto _ : state)
        s.Frame();
    Counters(state);
}

void BM_MapEditorFrameUnchanged(benchmark::State& state) {
    Unchanged(state, 1);
}
BENCHMARK(BM_MapEditorFrameUnchanged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_MapEditorFrameUnchanged2x(benchmark::State& state) {
    Unchanged(state, 2);
}
BENCHMARK(BM_MapEditorFrameUnchanged2x)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The tools' frame loop on an unchanged map editor: nothing is drawn or copied.
void BM_MapEditorFrameUnchangedInTheLoop(benchmark::State& state) {
    MapScene& s = Scene(1);
    s.LoopFrame();
    s.LoopFrame();
    // Taken after two settling frames. The difference at the end covers all passes together, so
    // gl_work stays 0 only if none of them caused any GL work.
    const uint64_t work = Graphics::WorkSerial();
    for (auto _ : state)
        s.LoopFrame();
    state.counters["gl_work"] = static_cast<double>(Graphics::WorkSerial() - work);
    Counters(state);
}
BENCHMARK(BM_MapEditorFrameUnchangedInTheLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_MapEditorFrameOneRecoloured(benchmark::State& state) {
    MapScene& s = Scene();
    s.Frame();
    int n = 0;
    for (auto _ : state) {
        // Two colours in turn, the first on odd n, so each pass really changes the sprite; setting
        // one colour again and again would leave nothing to update.
        s.sprites[2000]->SetColor(++n % 2 ? Color(1, 0.3f, 0.2f, 0.8f) : Color(0.2f, 0.5f, 1, 0.8f));
        s.Frame();
    }
    Counters(state);
}
BENCHMARK(BM_MapEditorFrameOneRecoloured)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_MapEditorFrameOneMoved(benchmark::State& state) {
    MapScene& s = Scene();
    s.Frame();
    Transform* t = s.sprites[2000]->transform();
    const Vector3 home = t->LocalPosition();
    int n = 0;
    for (auto _ : state) {
        // The offset is counted from home and not added up: 1 to 7, then 0, then 1 again. The
        // position thus differs from the pass before but never drifts away.
        t->SetLocalPosition(home + Vector3{static_cast<float>(++n % 8), 0, 0});
        s.Frame();
    }
    // Later benchmarks share this scene, so the sprite returns to its place.
    t->SetLocalPosition(home);
    Counters(state);
}
BENCHMARK(BM_MapEditorFrameOneMoved)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_MapEditorFrameAllRecoloured(benchmark::State& state) {
    MapScene& s = Scene();
    int n = 0;
    for (auto _ : state) {
        ++n;
        // Each pass moves every sprite one hue further: sprite 0 gets 1/17, then 2/17, and is back
        // at 0 when n is 17. No colour equals the one set in the pass before.
        for (size_t i = 0; i < s.sprites.size(); ++i)
            s.sprites[i]->SetColor(Color::HSVToRGB(((i + n) % 17) / 17.0f, 0.6f, 1) * Color(1, 1, 1, 0.5f));
        s.Frame();
    }
    Counters(state);
}
BENCHMARK(BM_MapEditorFrameAllRecoloured)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void DrawnEveryFrame(benchmark::State& state, int scale) {
    MapScene& s = Scene(scale);
    // Does nothing when called; its presence is what counts. It is added before the first frame,
    // so that the untimed frame is drawn the same way as the timed ones.
    const int hook = Camera::AddDrawHook([](Camera&) {});
    s.Frame();
    for (auto _ : state)
        s.Frame();
    Counters(state);
    // Left in place, the hook would change what the following benchmarks on the shared scene
    // measure.
    Camera::RemoveDrawHook(hook);
}

void BM_MapEditorFrameUnchangedDrawn(benchmark::State& state) {
    DrawnEveryFrame(state, 1);
}
BENCHMARK(BM_MapEditorFrameUnchangedDrawn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_MapEditorFrameUnchangedDrawn2x(benchmark::State& state) {
    DrawnEveryFrame(state, 2);
}
BENCHMARK(BM_MapEditorFrameUnchangedDrawn2x)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_GlyphAtlasCjk3000(benchmark::State& state) {
    const std::string path = Font::FindFontFile("WenQuanYi Micro Hei");
    // Returns before the loop, so a machine without the font reports an error and not a time.
    if (path.empty()) {
        state.SkipWithError("WenQuanYi Micro Hei not installed");
        return;
    }
    int glyphs = 0, atlasW = 0, atlasH = 0;
    for (auto _ : state) {
        // Loading is inside the timed loop, so opening the font counts towards the result as well
        // as drawing the glyphs.
        auto font = Font::Load(path);
        // 0x4E00 is where Unicode's CJK Unified Ideographs begin; 3,000 code points reach 0x59B7.
        // The glyphs are asked for at size 24, and their return values are not needed.
        for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c)
            font->GetGlyph(c, 24);
        glyphs = font->GlyphCount();
        atlasW = font->AtlasTexture()->Width();
        atlasH = font->AtlasTexture()->Height();
    }
    state.counters["glyphs"] = glyphs;
    state.counters["atlas_w"] = atlasW;
    state.counters["atlas_h"] = atlasH;
}
BENCHMARK(BM_GlyphAtlasCjk3000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program with 1 instead of starting the whole set of benchmarks
    // without it.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_scene.reset(); // while the UI's own registries still exist
    benchmark::Shutdown();
    return 0;
}
