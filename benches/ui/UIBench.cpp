// UI drawing costs on this machine's GL: the map editor's full load (5,300 cell sprites
// and 2,500 number labels at 1920 x 1080), unchanged and with every widget changed, and
// building the glyph atlas for 3,000 CJK characters.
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

#include <benchmark/benchmark.h>

#include <cmath>

using namespace engine;

namespace {

struct MapScene {
    std::unique_ptr<GfxDevice> device;
    std::unique_ptr<Engine> engine;
    std::vector<UISprite*> sprites;
    std::vector<UILabel*> labels;

    MapScene() {
        Log::SetStderrEnabled(false);
        device = GfxDevice::Create({.mode = DeviceMode::Headless, .width = 1920, .height = 1080});
        engine = std::make_unique<Engine>(EngineConfig{.clock = std::make_shared<ManualClock>()});
        UIRoot::Setup ui = UIRoot::Create();
        ui.camera->clearFlags = CameraClearFlags::SolidColor;
        // A diamond cell sprite in an atlas, as the editor's item templates use.
        auto tex = std::make_shared<Texture2D>(64, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                if (std::abs(x - 32) / 32.0f + std::abs(y - 16) / 16.0f <= 1)
                    tex->SetPixel(x, y, Color::White());
        auto atlas = std::make_shared<UIAtlas>(tex);
        atlas->AddSprite({"cell", 0, 0, 64, 32});
        // 67 x 38 staggered cells over the picture, five layers deep where needed.
        GameObject* content = GameObject::Create("Content", ui.root->transform());
        content->SetLayer(UIRoot::DefaultLayer);
        for (int i = 0; i < 5300; ++i) {
            const int cell = i % 2546, col = cell % 67, row = cell / 67;
            GameObject* item = GameObject::Create("Item", content->transform());
            item->SetLayer(UIRoot::DefaultLayer);
            item->transform()->SetLocalPosition(
                {-1100.0f + col * 30.0f, 560.0f - row * 30.0f - (col % 2) * 15.0f, 0});
            auto* s = item->AddComponent<UISprite>();
            s->SetAtlas(atlas);
            s->SetSpriteName("cell");
            s->SetDimensions(60, 30);
            s->SetColor(Color::HSVToRGB((i % 17) / 17.0f, 0.6f, 1) * Color(1, 1, 1, 0.5f));
            s->SetDepth(col + row);
            sprites.push_back(s);
            if (labels.size() < 2500 && i % 2 == 0) {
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
    void Frame() {
        engine->StepFrames(1);
        Graphics::ResetStats();
        UIDrawer::ResetStats();
        Camera::RenderAll();
        Graphics::Finish();
    }
};

MapScene& Scene() {
    static MapScene scene;
    return scene;
}

void BM_MapEditorFrameUnchanged(benchmark::State& state) {
    MapScene& s = Scene();
    s.Frame();
    for (auto _ : state)
        s.Frame();
    state.counters["draw_calls"] = UIDrawer::LastStats().drawCalls;
    state.counters["widgets"] = UIDrawer::LastStats().widgets;
    state.counters["rebuilt_panels"] = UIDrawer::LastStats().rebuiltPanels;
}
BENCHMARK(BM_MapEditorFrameUnchanged)->Unit(benchmark::kMillisecond);

void BM_MapEditorFrameAllRecoloured(benchmark::State& state) {
    MapScene& s = Scene();
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (size_t i = 0; i < s.sprites.size(); ++i)
            s.sprites[i]->SetColor(Color::HSVToRGB(((i + n) % 17) / 17.0f, 0.6f, 1) * Color(1, 1, 1, 0.5f));
        s.Frame();
    }
    state.counters["draw_calls"] = UIDrawer::LastStats().drawCalls;
    state.counters["widgets"] = UIDrawer::LastStats().widgets;
}
BENCHMARK(BM_MapEditorFrameAllRecoloured)->Unit(benchmark::kMillisecond);

void BM_GlyphAtlasCjk3000(benchmark::State& state) {
    const std::string path = Font::FindFontFile("WenQuanYi Micro Hei");
    if (path.empty()) {
        state.SkipWithError("WenQuanYi Micro Hei not installed");
        return;
    }
    int glyphs = 0, atlasW = 0, atlasH = 0;
    for (auto _ : state) {
        auto font = Font::Load(path);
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
BENCHMARK(BM_GlyphAtlasCjk3000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
