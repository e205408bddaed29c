// What the UI draws, read back from a headless device: the gallery, batching, clipping,
// panel alpha and the placeholder for a picture that failed to load.
#include "apps/kestrel-gallery/GalleryScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/BuiltinShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/VideoPlayer.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "tests/support/HeadlessEngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace engine;

namespace {

class UIRenderTest : public kestrel::test::HeadlessEngineFixture {
protected:
    void Render() {
        engine->StepFrames(1);
        UIDrawer::ResetStats();
        Camera::RenderAll();
        frame = device->ReadBackbuffer();
    }
    // Pixel at (x, y) with y = 0 the top row.
    Color At(int x, int y) const { return frame->GetPixel(x, y); }
    static bool Near(Color a, Color b, float t = 0.04f) {
        return std::fabs(a.r - b.r) <= t && std::fabs(a.g - b.g) <= t && std::fabs(a.b - b.b) <= t;
    }
    // Pixels in a rectangle for which pred holds.
    template <class Pred> int Count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pred(At(x, y)) ? 1 : 0;
        return n;
    }

    std::shared_ptr<Texture2D> frame;
};

// 720 x 1280: one UI unit per pixel; a root-local point (x, y) is pixel (360 + x, 640 - y).
TEST_F(UIRenderTest, GalleryShowsTextWhereLabelsAreAndFillWhereTheFilledSpriteIs) {
    Open(720, 1280);
    gallery::Gallery g = gallery::BuildGallery();
    Render();
    if (const char* dir = std::getenv("KESTREL_BINARY_DIR"))
        frame->EncodeToPngFile((std::filesystem::path(dir) / "gallery-test.png").string());

    const Color background{0.11f, 0.13f, 0.17f, 1};
    EXPECT_TRUE(Near(At(5, 5), background));

    // The filled bar: 260 wide at (60, 400), filled 65 % in green; the rest shows its track.
    const int barY = 640 - 400, barLeft = 360 + 60 - 130;
    EXPECT_TRUE(Near(At(barLeft + 20, barY), {0.2f, 0.85f, 0.4f, 1}));
    EXPECT_TRUE(Near(At(barLeft + 160, barY), {0.2f, 0.85f, 0.4f, 1}));
    EXPECT_TRUE(Near(At(barLeft + 180, barY), {0.25f, 0.25f, 0.3f, 1}));
    EXPECT_TRUE(Near(At(barLeft + 250, barY), {0.25f, 0.25f, 0.3f, 1}));

    // The radial fill (40 % clockwise from the top): top-right quarter drawn, top-left not.
    const int rx = 360 + 280, ry = 640 - 400;
    EXPECT_TRUE(Near(At(rx + 20, ry - 20), {1, 0.7f, 0.2f, 1}));
    EXPECT_TRUE(Near(At(rx - 20, ry - 20), background));

    // The yellow title: glyph pixels inside its line, none in the empty band above it.
    auto yellow = [](Color c) { return c.r > 0.7f && c.g > 0.55f && c.b < 0.45f; };
    EXPECT_GT(Count(20, 640 - 600 - 20, 700, 640 - 600 + 20, yellow), 1500);
    EXPECT_EQ(Count(20, 0, 700, 12, yellow), 0);
    // Black "确定" on the green OK button, and no black at the button's edge band.
    auto dark = [](Color c) { return c.r < 0.2f && c.g < 0.3f && c.b < 0.2f; };
    const int okX = 360 - 60, okY = 640 - 290;
    EXPECT_GT(Count(okX - 30, okY - 14, okX + 30, okY + 14, dark), 100);
    EXPECT_EQ(Count(okX - 70, okY - 26, okX - 40, okY - 20, dark), 0);

    // The whole gallery costs a few draw calls per panel, not one per widget.
    const UIDrawStats stats = UIDrawer::LastStats();
    EXPECT_GT(stats.widgets, 80);
    EXPECT_LE(stats.drawCalls, 16) << stats.widgets << " widgets";
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

// 1,000 sprites and 1,000 labels over them: one texture each, so two batches; the label
// layer stays on top.
TEST_F(UIRenderTest, ThousandsOfWidgetsBatchIntoAFewDrawCallsInDepthOrder) {
    Open(360, 640);
    UIRoot::Setup ui = UIRoot::Create();
    ui.camera->clearFlags = CameraClearFlags::SolidColor;
    ui.camera->backgroundColor = Color::Black();
    for (int i = 0; i < 1000; ++i) {
        GameObject* cell = GameObject::Create("Cell", ui.root->transform());
        cell->SetLayer(UIRoot::DefaultLayer);
        cell->transform()->SetLocalPosition({-330.0f + (i % 25) * 27.0f, 600.0f - (i / 25) * 30.0f, 0});
        auto* s = cell->AddComponent<UISprite>();
        s->SetDimensions(26, 28);
        s->SetColor({0, 0, 1, 1});
        s->SetDepth(i % 7);
        GameObject* text = GameObject::Create("Label", cell->transform());
        text->SetLayer(UIRoot::DefaultLayer);
        auto* l = text->AddComponent<UILabel>();
        l->SetText(std::to_string(i % 10));
        l->SetDepth(10 + i % 5);
        l->SetColor(Color::White());
    }
    Render();
    EXPECT_EQ(UIDrawer::LastStats().widgets, 2000);
    EXPECT_EQ(UIDrawer::LastStats().drawCalls, 2);
    // A cell: blue with white digit pixels over it.
    const int x0 = 180 - 165, y0 = 320 - 300; // cell 0 centre at local (-330, 600), half scale
    EXPECT_GT(Count(x0 - 6, y0 - 7, x0 + 6, y0 + 7, [](Color c) { return c.r > 0.8f && c.b > 0.8f; }), 3);
    EXPECT_GT(Count(x0 - 6, y0 - 7, x0 + 6, y0 + 7, [](Color c) { return c.r < 0.1f && c.b > 0.9f; }), 20);

    // Nothing changed: the next frame rebuilds nothing.
    Render();
    EXPECT_EQ(UIDrawer::LastStats().rebuiltPanels, 0);
}

TEST_F(UIRenderTest, ClippingPanelCutsAndPanelAlphaBlends) {
    Open(360, 640);
    UIRoot::Setup ui = UIRoot::Create();
    ui.camera->clearFlags = CameraClearFlags::SolidColor;
    ui.camera->backgroundColor = Color::Black();
    GameObject* clipGo = GameObject::Create("Clip", ui.root->transform());
    clipGo->SetLayer(UIRoot::DefaultLayer);
    auto* panel = clipGo->AddComponent<UIPanel>();
    panel->SetClipping(UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 200, 200});
    panel->SetClipSoftness({0, 0});
    panel->SetAlpha(0.5f);
    GameObject* big = GameObject::Create("Big", clipGo->transform());
    big->SetLayer(UIRoot::DefaultLayer);
    auto* s = big->AddComponent<UISprite>();
    s->SetDimensions(600, 600);
    s->SetColor(Color::Red());
    Render();
    EXPECT_TRUE(Near(At(180, 320), {0.5f, 0, 0, 1})) << "half alpha over black";
    EXPECT_TRUE(Near(At(180 + 40, 320), {0.5f, 0, 0, 1}));
    EXPECT_TRUE(Near(At(180 + 60, 320), Color::Black())) << "outside the 200-unit (100-pixel) window";
    EXPECT_TRUE(Near(At(180, 320 - 60), Color::Black()));
}

// A widget with its own material (a grey-out effect, say) draws with it, in its own batch.
TEST_F(UIRenderTest, WidgetMaterialReplacesTheDefaultShader) {
    Open(360, 640);
    UIRoot::Setup ui = UIRoot::Create();
    // UI/Default's vertex stage with a grey fragment stage of its own.
    auto gray = Shader::Parse(std::string(R"(Shader "Test/UIGray"
Pass "Default"
Blend SrcAlpha OneMinusSrcAlpha
ZWrite Off
ZTest Always
Cull Off
)") + builtin::kUIVertex + R"(#fragment
in vec4 v_color;
out vec4 fragColor;
void main() { float g = dot(v_color.rgb, vec3(0.299, 0.587, 0.114)); fragColor = vec4(g, g, g, v_color.a); }
)",
                              "gray.shader");
    auto material = std::make_shared<Material>(gray);
    UISprite* sprites[2];
    for (int i = 0; i < 2; ++i) {
        GameObject* go = GameObject::Create("S", ui.root->transform());
        go->SetLayer(UIRoot::DefaultLayer);
        go->transform()->SetLocalPosition({-200.0f + 400 * i, 0, 0});
        sprites[i] = go->AddComponent<UISprite>();
        sprites[i]->SetDimensions(100, 100);
        sprites[i]->SetColor(Color::Red());
    }
    sprites[1]->SetMaterial(material);
    Render();
    EXPECT_TRUE(Near(At(80, 320), Color::Red()));
    EXPECT_TRUE(Near(At(280, 320), {0.299f, 0.299f, 0.299f, 1})) << ToString(At(280, 320));
    EXPECT_EQ(UIDrawer::LastStats().drawCalls, 2);
}

// The raw image of a live stream: the video player refills one texture every frame, or
// code hands the element a different texture every frame; each frame shows the newest.
TEST_F(UIRenderTest, RawImageShowsTheNewestFrameEveryFrame) {
    Open(720, 1280);
    gallery::Gallery g = gallery::BuildGallery();
    // The video element: 128 x 96 at root (285, 270); 64 frame columns, 2 pixels each.
    const int left = 360 + 285 - 64, top = 640 - 270 - 48, midY = top + 48;
    // Mean x of the white bar's pixel columns.
    auto litColumn = [&] {
        double sum = 0;
        int n = 0;
        for (int x = 0; x < 128; ++x)
            if (Count(left + x, top + 8, left + x + 1, top + 88,
                      [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }) > 40)
                sum += x, ++n;
        return n ? sum / n : -1.0;
    };
    Render(); // frame 0: bar around column 10
    const auto* texture = g.video->GetMainTexture().get();
    const double first = litColumn();
    for (int i = 0; i < 10; ++i)
        Render();
    const double later = litColumn(); // frame 10: bar around column 20, 20 pixels further
    EXPECT_NEAR(first, 20.5, 1.5);
    EXPECT_NEAR(later - first, 20, 1.5) << first << " then " << later;
    EXPECT_EQ(g.video->GetMainTexture().get(), texture) << "same size: the player keeps its texture";
    EXPECT_EQ(g.videoPlayer->FrameCount(), 11u);

    // A new texture object every frame (a decoder that allocates per frame).
    g.videoPlayer->Stop();
    const Color colours[] = {Color::Red(), {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (const Color& c : colours) {
        auto tex = std::make_shared<Texture2D>(8, 8, "Frame");
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tex->SetPixel(x, y, c);
        g.video->SetMainTexture(tex);
        Render();
        EXPECT_TRUE(Near(At(left + 64, midY), c)) << ToString(At(left + 64, midY));
    }
}

TEST_F(UIRenderTest, MissingPictureDrawsThePlaceholderAndNamesTheFile) {
    Open(360, 640);
    UIRoot::Setup ui = UIRoot::Create();
    GameObject* go = GameObject::Create("Picture", ui.root->transform());
    go->SetLayer(UIRoot::DefaultLayer);
    auto* t = go->AddComponent<UITexture>();
    t->SetMainTexture(Texture2D::LoadOrPlaceholder("/nonexistent/背景.png"));
    t->SetDimensions(400, 400);
    Render();
    EXPECT_EQ(log->Texts(LogLevel::Error),
              std::vector<std::string>{"texture /nonexistent/背景.png: file not found"});
    const int magenta =
        Count(80, 220, 280, 420, [](Color c) { return c.r > 0.9f && c.g < 0.1f && c.b > 0.9f; });
    EXPECT_GT(magenta, 200 * 200 / 3);
}

} // namespace
