// The scene components that draw, on the headless device: the rain material shows in
// each cell the sprite frame its Rain component chose (and nothing where the drop is
// hidden), the Bezier strip bends along the sampled curve, and the radar's fan covers
// the sectors its spokes' values give it. A plain copy of the texture, a flat strip or
// a square quad fails each of them.
#include "engine/core/Log.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture2D.h"
#include "render/components/ComponentsFamily.h"
#include "render/components/Radar.h"
#include "render/components/Rain.h"
#include "render/components/VertexBezier.h"
#include "render/framework/EffectMaterials.h"
#include "tests/render/support/EffectFixture.h"
#include "tests/render/support/EffectSceneObjects.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr engine::Color kBackground{0.5f, 0.5f, 0.5f, 1};

class SceneComponentsGlTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        RegisterComponentsFamily();
        log = engine::LogCapture::Install();
        LoadSettings(R"({"renderers": [{"features": []}]})");
        camera = scene->Camera("SceneCamera", kSize, kSize, {0, 0, -5}, {}, kBackground);
    }
    void TearDown() override {
        log->Uninstall();
        scene.reset();
        EffectFixture::TearDown();
    }
    std::shared_ptr<engine::Texture2D> Draw() {
        Render(engine::CameraData::FromCamera(*camera));
        return camera->targetTexture->ReadPixels();
    }
    // The pixel where a world point appears (rows from the top).
    engine::Color At(const engine::Texture2D& image, engine::Vector3 world) const {
        const engine::Vector3 p = camera->WorldToScreenPoint(world);
        return image.GetPixel(static_cast<int>(p.x), image.Height() - 1 - static_cast<int>(p.y));
    }
    static bool Near(engine::Color a, engine::Color b, float tolerance = 0.03f) {
        return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance &&
               std::fabs(a.b - b.b) < tolerance;
    }
    static bool IsBackground(engine::Color c) { return Near(c, kBackground); }

    static constexpr int kSize = 128;
    std::shared_ptr<engine::LogCapture> log;
    std::unique_ptr<EffectSceneObjects> scene = std::make_unique<EffectSceneObjects>(gl);
    engine::Camera* camera = nullptr;
};

// Sprite frame k of the strip: red rises and green falls with k, so neighbours differ.
engine::Color FrameColour(int k) {
    const float f = static_cast<float>(k) / 15.0f;
    return {f, 1 - f, 0.1f, 1};
}

TEST_F(SceneComponentsGlTest, RainCellsShowTheFramesTheComponentPicksAndHideTheHiddenDrops) {
    auto strip = std::make_shared<engine::Texture2D>(16, 1);
    for (int k = 0; k < 16; ++k)
        strip->SetPixel(k, 0, FrameColour(k));
    strip->SetFilter(engine::FilterMode::Point);
    strip->Apply();
    auto material = EffectMaterials::Create("resources://Shaders/Effects/RainDrops", nullptr);
    ASSERT_NE(material, nullptr);
    material->SetMainTexture(strip);
    // A 4 x 4 grid on a quad of 4 x 4 units.
    constexpr int kCells = 4;
    constexpr float kQuad = 4;
    auto* renderer = scene->Mesh("RainSheet", engine::Mesh::Quad(kQuad, kQuad), material);
    auto* rain = renderer->gameObject()->AddComponent<Rain>();
    rain->mat = material;
    rain->cellNum = kCells;
    rain->tile = 15;
    // In phase, so every drop restarts in the first frames, each with a lifetime of its
    // own (so frames differ between cells) and about a third of them hidden.
    rain->tileOffset = 0;
    rain->tilePosOffset = 0.3f;
    rain->random.seed(11);
    rain->Start();

    // Over two seconds of frames (the drops fall while the sine rises, then all hide):
    // every cell shows the frame it was given while its drop is visible, and the
    // background while it is hidden.
    int shown = 0, hidden = 0;
    std::vector<int> framesSeen;
    for (int step = 0; step < 40; ++step) {
        rain->Step(0.05f);
        const auto image = Draw();
        const std::vector<float>& frames = rain->Frames();
        for (int cy = 0; cy < kCells; ++cy)
            for (int cx = 0; cx < kCells; ++cx) {
                const int i = cy * kCells + cx;
                const float cell = kQuad / kCells;
                const engine::Vector3 centre{-kQuad / 2 + (static_cast<float>(cx) + 0.5f) * cell,
                                             -kQuad / 2 + (static_cast<float>(cy) + 0.5f) * cell, 0};
                const engine::Color got = At(*image, centre);
                const int frame = std::abs(static_cast<int>(frames[static_cast<size_t>(i)])) % 16;
                if (rain->_alphaArr[static_cast<size_t>(i)] > 0.5f) {
                    ++shown;
                    framesSeen.push_back(frame);
                    EXPECT_TRUE(Near(got, FrameColour(frame)))
                        << "step " << step << " cell " << i << " frame " << frame << ": " << got.r << " "
                        << got.g << " " << got.b;
                } else {
                    ++hidden;
                    EXPECT_TRUE(IsBackground(got)) << "step " << step << " cell " << i;
                }
            }
    }
    // The run saw both states and the frames moved on.
    EXPECT_GT(shown, 20);
    EXPECT_GT(hidden, 20);
    std::sort(framesSeen.begin(), framesSeen.end());
    framesSeen.erase(std::unique(framesSeen.begin(), framesSeen.end()), framesSeen.end());
    EXPECT_GE(framesSeen.size(), 4u);
}

// A strip of columns along u, half a unit wide across v; its own positions lie flat
// along the x axis, where the shader must not leave them.
std::shared_ptr<engine::Mesh> Strip(int columns) {
    std::vector<engine::MeshVertex> v;
    std::vector<uint32_t> idx;
    for (int i = 0; i < columns; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(columns - 1);
        const float x = -2 + 4 * u;
        v.push_back({{x, -0.25f, 0}, {u, 0}});
        v.push_back({{x, 0.25f, 0}, {u, 1}});
        if (i > 0) {
            const auto a = static_cast<uint32_t>(2 * i - 2);
            idx.insert(idx.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetData(std::move(v), std::move(idx));
    return mesh;
}

TEST_F(SceneComponentsGlTest, TheBezierStripFollowsTheCurveAndItsMovedEnd) {
    auto material = EffectMaterials::Create("resources://Shaders/Effects/BezierPath", nullptr);
    ASSERT_NE(material, nullptr);
    auto* renderer = scene->Mesh("Path", Strip(24), material);
    auto* bezier = renderer->gameObject()->AddComponent<VertexBezier>();
    // An arch: up from the lower left, over, down to the lower right.
    bezier->StartPos = {-2, -1.5f, 0};
    bezier->MidPos0 = {-2, 2.5f, 0};
    bezier->MidPos1 = {2, 2.5f, 0};
    bezier->EndPos = {2, -1.5f, 0};
    bezier->Count = 24;
    bezier->Start();
    bezier->Update();
    auto image = Draw();
    const auto drawn = [&](engine::Vector3 p) { return !IsBackground(At(*image, p)); };
    // On the arch: its top (t = 0.5 is (0, 1.5)) and its shoulders.
    for (float t : {0.25f, 0.5f, 0.75f, 0.95f}) {
        const engine::Vector3 p = VertexBezier::CalculateThreePowerBezierPoint(
            t, bezier->StartPos, bezier->MidPos0, bezier->MidPos1, bezier->EndPos);
        EXPECT_TRUE(drawn(p)) << "t " << t << " at " << p.x << ", " << p.y;
    }
    EXPECT_TRUE(drawn({1.9f, -1.4f, 0})); // the right leg's foot
    // Under the arch, where the flat strip would lie: nothing.
    for (float x : {-1.0f, 0.0f, 1.0f})
        EXPECT_FALSE(drawn({x, 0, 0})) << x;

    // The end moved up and sampled again (Test): the right leg ends high, not low.
    bezier->Test = true;
    bezier->EndPos = {2, 2, 0};
    bezier->Update();
    image = Draw();
    EXPECT_TRUE(drawn(VertexBezier::CalculateThreePowerBezierPoint(0.9f, bezier->StartPos, bezier->MidPos0,
                                                                   bezier->MidPos1, bezier->EndPos)));
    EXPECT_FALSE(drawn({1.9f, -1.4f, 0}));
}

TEST_F(SceneComponentsGlTest, TheRadarFanCoversTheSectorsItsValuesGive) {
    // The chart is built into the "radar" object's mesh; spokes of 45 units scaled to 1/20.
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Color"));
    material->SetMainColor({1, 1, 1, 1});
    auto* holder = scene->Mesh("radar", std::make_shared<engine::Mesh>(), material, 0, {}, {},
                               {1.0f / 20, 1.0f / 20, 1.0f / 20});
    auto* chartGo = engine::GameObject::Create("Chart");
    scene->made.push_back(chartGo);
    chartGo->AddComponent<engine::MeshRenderer>();
    auto* radar = chartGo->AddComponent<Radar>();
    radar->vertices.assign(5, {});
    radar->Start();
    // Spokes at 0, 90, 180 and 270 degrees; the one at 180 at 0.4 of its length.
    radar->vertices[3].z = 0.4f;
    radar->LateUpdate();
    ASSERT_EQ(holder->GetMesh(), radar->mesh);
    const auto world = [&](float x, float y) { return holder->transform()->TransformPoint({x, y, 1}); };
    auto image = Draw();
    const auto covered = [&](float x, float y) { return !IsBackground(At(*image, world(x, y))); };
    struct Case {
        float x, y;
        bool inside;
    };
    const Case before[] = {
        {20, 10, true},    // between the full spokes at 0 and 90
        {-10, -10, true},  // between the short spoke at 180 and the full one at 270
        {5, -25, true},    // between 270 and 0
        {-25, 5, false},   // past the short spoke at 180
        {-30, -5, false},  // likewise, below it
        {35, 35, false},   // the corner a square would fill
        {-35, -35, false}, // likewise
    };
    for (const Case& c : before)
        EXPECT_EQ(covered(c.x, c.y), c.inside) << c.x << ", " << c.y;

    // The value back to 1 and the "Apply " pass: the sector at 180 fills out.
    radar->vertices[3].z = 1;
    radar->LateUpdate();
    image = Draw();
    EXPECT_TRUE(covered(-25, 5));
    EXPECT_TRUE(covered(-30, -5));
    EXPECT_FALSE(covered(35, 35));
}

} // namespace
