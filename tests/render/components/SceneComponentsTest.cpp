// The scene effect components: the radar's fan and scaling as tables, the Bezier
// samples, the rain cells, the root position, and components that lack what they
// need (one warning, nothing written).
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "render/components/ComponentsFamily.h"
#include "render/components/MeshRootPos.h"
#include "render/components/Radar.h"
#include "render/components/Rain.h"
#include "render/components/VertexBezier.h"

#include <gmock/gmock.h>

#include <cmath>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Checks the scene components as data, with nothing drawn. The tests build game objects on a fresh
// engine, fill in a component's public fields, call Start, Update, LateUpdate or Step by hand, and
// then read the result from the component's arrays, the mesh or the properties left on the
// material. Warnings are counted through a log capture that lives as long as the test. The radar
// finds its holder by the object name "radar", so a test that builds a second chart destroys the
// first holder beforehand.
class SceneComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Several tests provoke warnings on purpose, so stderr is silenced here. The switch is
        // static and outlives the fixture, which is why TearDown turns it back on.
        engine::Log::SetStderrEnabled(false);
        engine::RegisterCoreComponents();
        RegisterComponentsFamily();
        // The manual clock keeps real time out of the tests; the time that Rain sees is the
        // argument given to Step.
        m_engine = std::make_unique<engine::Engine>(
            engine::EngineConfig{.clock = std::make_shared<engine::ManualClock>()});
        log = engine::LogCapture::Install();
    }
    void TearDown() override {
        // The capture goes before the engine, so messages logged while the engine shuts down do
        // not reach it.
        log->Uninstall();
        m_engine.reset();
        engine::Log::SetStderrEnabled(true);
    }
    // No shader is needed: the tests read back the properties a component set, and nothing is
    // rendered with them.
    std::shared_ptr<engine::Material> NewMaterial() { return std::make_shared<engine::Material>(nullptr); }
    // A radar with n vertices and the "radar" object holding its mesh.
    Radar* MakeRadar(int n) {
        auto* holder = engine::GameObject::Create("radar");
        holder->AddComponent<engine::MeshRenderer>()->SetMesh(std::make_shared<engine::Mesh>());
        auto* go = engine::GameObject::Create("Chart");
        go->AddComponent<engine::MeshRenderer>();
        auto* radar = go->AddComponent<Radar>();
        // n counts the centre as well as the spokes, so a radar of 5 has 4 spokes. The zeros are
        // placeholders that Start replaces with the layout.
        radar->vertices.assign(static_cast<size_t>(n), {});
        return radar;
    }
    std::shared_ptr<engine::LogCapture> log;

private:
    std::unique_ptr<engine::Engine> m_engine;
};

// The step is 360 / (n - 1) in whole degrees: 8 vertices give 360 / 7 = 51, the fraction dropped.
// There are n - 1 triangles, and the last one returns to vertex 1 to close the fan.
TEST_F(SceneComponentsTest, RadarSpokesStepByWholeDegrees) {
    struct Case {
        int n;
        int step;
        std::vector<int> triangles;
    };
    const Case cases[] = {
        {3, 180, {0, 1, 2, 0, 2, 1}},
        {5, 90, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}},
        {8, 51, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7, 0, 7, 1}},
    };
    for (const Case& c : cases) {
        Radar* radar = MakeRadar(c.n);
        radar->Start();
        EXPECT_EQ(radar->VERTICES_COUNT, c.n);
        EXPECT_THAT(radar->triangles, ElementsAreArray(c.triangles)) << c.n;
        // The z of a vertex is its value, not a depth. Start sets it to 1, full length, for the
        // centre and the first spoke.
        EXPECT_EQ(radar->vertices[0], (engine::Vector3{0, 0, 1}));
        EXPECT_EQ(radar->vertices[1], (engine::Vector3{45, 0, 1}));
        for (int j = 2; j < c.n; ++j) {
            // pi is 3.1415, not the exact constant.
            const float angle = 3.1415f / 180 * static_cast<float>(c.step * (j - 1));
            // The tolerance is tight enough to tell the two values of pi apart. With n = 3 the
            // second spoke is at 180 degrees, where 45 * sin(3.1415) is about 0.0042, while the
            // exact constant would give 0.
            EXPECT_NEAR(radar->vertices[j].x, 45 * std::cos(angle), 1e-4) << c.n << " " << j;
            EXPECT_NEAR(radar->vertices[j].y, 45 * std::sin(angle), 1e-4) << c.n << " " << j;
        }
        // Both objects go at once, so that the next radar finds its own holder by name and not the
        // one from this round.
        engine::Object::DestroyImmediate(engine::GameObject::Find("radar"));
        engine::Object::DestroyImmediate(radar->gameObject());
    }
    // With 8 vertices the last spoke is at 306 degrees, not 308.57; each index of the
    // fan but the centre is logged as it is written.
    log->Uninstall();
    // A new capture starts the counts from zero; the charts built in the loop logged the same
    // values.
    log = engine::LogCapture::Install();
    Radar* radar = MakeRadar(8);
    radar->Start();
    // atan2 gives the angle of the last spoke as about -54 degrees, so 360 is added to compare it
    // with 6 * 51 = 306.
    EXPECT_NEAR(std::atan2(radar->vertices[7].y, radar->vertices[7].x) * 180 / 3.1415f + 360, 306, 0.05);
    // A spoke's index is in two triangles, the one before it and the one after it. Vertex 1 is in
    // the first and in the closing one, hence two lines here as for vertex 7.
    EXPECT_EQ(log->Count("value 1"), 2u);
    EXPECT_EQ(log->Count("value 7"), 2u);
    EXPECT_EQ(log->Count("value 0"), 0u);
}

TEST_F(SceneComponentsTest, RadarApplyScalesSpokesByTheirValues) {
    Radar* radar = MakeRadar(5);
    radar->Start();
    auto* chart = engine::GameObject::Find("radar")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(chart->GetMesh(), radar->mesh);
    EXPECT_EQ(radar->meshRenderer->sortingOrder, 1);
    struct Case {
        engine::Vector3 vertex;
        float scale;
        engine::Vector3 applied;
    };
    // Apply multiplies the whole vector by z * scale, z included, so a value enters its own
    // component squared: {45, 0, 2} at scale 1 becomes x = 45 * 2 = 90 and z = 2 * 2 = 4. A value
    // of 0 collapses the spoke onto the origin.
    for (const Case& c : {Case{{45, 0, 2}, 1, {90, 0, 4}}, Case{{45, 0, 1}, 2, {90, 0, 2}},
                          Case{{0, 45, 0.5f}, 1, {0, 22.5f, 0.25f}}, Case{{45, 0, 0}, 1, {0, 0, 0}}}) {
        radar->vertices[1] = c.vertex;
        radar->scale = c.scale;
        radar->Apply();
        EXPECT_EQ(radar->mesh->Vertices()[1].position, c.applied);
    }
    // Four calls to Apply have left the index list at its 12 entries; a pass that appended the fan
    // again would show here.
    EXPECT_THAT(radar->mesh->Indices(), ElementsAre(0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1));
}

TEST_F(SceneComponentsTest, RadarButtonAppliesTheValues) {
    // The root has to exist before Start, which builds the button under the UI. Without one Start
    // leaves a warning, as the next test counts.
    engine::UIRoot::Create();
    Radar* radar = MakeRadar(4);
    radar->Start();
    ASSERT_NE(radar->ApplyButton(), nullptr);
    auto* label = radar->ApplyButton()->gameObject()->GetComponent<engine::UILabel>();
    ASSERT_NE(label, nullptr);
    // The trailing space is part of the label's text.
    EXPECT_EQ(label->Text(), "Apply ");
    radar->vertices[2].z = 3;
    radar->ApplyButton()->OnClick();
    // The click runs the same scaling as Apply: 3 * 3 at scale 1 is 9.
    EXPECT_NEAR(radar->mesh->Vertices()[2].position.z, 9, 1e-5);
}

TEST_F(SceneComponentsTest, RadarWithoutWhatItNeedsWarnsOnceAndWritesNothing) {
    // No "radar" object.
    auto* go = engine::GameObject::Create("Chart");
    auto* radar = go->AddComponent<Radar>();
    radar->vertices.assign(5, {});
    radar->Start();
    for (int i = 0; i < 3; ++i)
        radar->LateUpdate();
    EXPECT_EQ(radar->mesh, nullptr);
    // Start and three LateUpdate calls all run without the holder, yet each complaint is logged a
    // single time.
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning).size(), 2u); // the object, and the missing UI root
    EXPECT_EQ(log->Count("value 1"), 2u);                        // laid out once, at the start
    // The object appearing later is found and the chart built into it.
    engine::GameObject::Create("radar")->AddComponent<engine::MeshRenderer>();
    // LateUpdate looks for the holder again while there is no mesh, so the order in which the two
    // objects are created does not matter.
    radar->LateUpdate();
    ASSERT_NE(radar->mesh, nullptr);
    EXPECT_EQ(radar->mesh->VertexCount(), 5);
    // The old holder must be gone before MakeRadar creates another object of the same name.
    engine::Object::DestroyImmediate(engine::GameObject::Find("radar"));
    engine::Object::DestroyImmediate(go);

    // Fewer than 3 vertices.
    Radar* small = MakeRadar(2);
    small->Start();
    for (int i = 0; i < 3; ++i)
        small->LateUpdate();
    // Two vertices are a centre and one spoke, which make no triangle. The mesh exists but stays
    // empty.
    EXPECT_TRUE(small->triangles.empty());
    EXPECT_EQ(small->mesh->VertexCount(), 0);
    EXPECT_EQ(log->Count("Radar on Chart: 2 vertices, a chart needs at least 3"), 1u);
}

TEST_F(SceneComponentsTest, BezierSamplesEndAtTheEndPoint) {
    const engine::Vector3 p0{0, 0, 0}, p1{0, 10, 0}, p2{10, 10, 0}, p3{10, 0, 0};
    struct Case {
        int count;
        std::vector<engine::Vector4> expected;
    };
    // Sample i is taken at t = (i + 1) / count, so the start point is left out and the last sample
    // is the end point. For count 4 the first sample has t = 0.25: x = 3 * 0.75 * 0.0625 * 10 +
    // 0.015625 * 10 = 1.5625. A count of zero or below gives an empty list.
    const Case cases[] = {
        {1, {{10, 0, 0, 0}}},
        {2, {{5, 7.5f, 0, 0}, {10, 0, 0, 0}}},
        {4, {{1.5625f, 5.625f, 0, 0}, {5, 7.5f, 0, 0}, {8.4375f, 5.625f, 0, 0}, {10, 0, 0, 0}}},
        {0, {}},
        {-3, {}},
    };
    for (const Case& c : cases) {
        const auto points = VertexBezier::GetThreePowerBeizerList(p0, p1, p2, p3, c.count);
        ASSERT_EQ(points.size(), c.expected.size()) << c.count;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.expected[i].x, 1e-4) << c.count << " " << i;
            EXPECT_NEAR(points[i].y, c.expected[i].y, 1e-4) << c.count << " " << i;
            EXPECT_EQ(points[i].w, 0);
        }
    }
}

TEST_F(SceneComponentsTest, BezierHandsItsPathToTheMaterial) {
    auto* go = engine::GameObject::Create("Path");
    auto mat = NewMaterial();
    go->AddComponent<engine::MeshRenderer>()->SetMaterial(mat);
    auto* bezier = go->AddComponent<VertexBezier>();
    bezier->EndPos = {3, 4, 5};
    // With one sample the path is just the end point, so the array read back shows directly which
    // EndPos was used.
    bezier->Count = 1;
    bezier->Start();
    bezier->Update();
    EXPECT_EQ(mat->GetInt("_BezierCount"), 1);
    EXPECT_THAT(mat->Properties().GetVectorArray("_BezierPath"), ElementsAre(engine::Vector4{3, 4, 5, 0}));
    // Moved end point: the path follows only while Test is set.
    bezier->EndPos = {6, 6, 6};
    // Test is still off, so this Update must leave the array from the first sampling in place.
    bezier->Update();
    EXPECT_THAT(mat->Properties().GetVectorArray("_BezierPath"), ElementsAre(engine::Vector4{3, 4, 5, 0}));
    bezier->Test = true;
    bezier->Update();
    EXPECT_THAT(mat->Properties().GetVectorArray("_BezierPath"), ElementsAre(engine::Vector4{6, 6, 6, 0}));
}

TEST_F(SceneComponentsTest, BezierWithNoCountOrNoRendererWarnsOnce) {
    struct Case {
        int count;
        bool renderer;
        const char* warning;
    };
    // The first two cases have a usable renderer and a bad Count, the third a good Count and no
    // renderer, so one cause is tested at a time.
    for (const Case& c : {Case{0, true, "VertexBezier on Path: Count 0 is below 1, no path"},
                          Case{-2, true, "VertexBezier on Path: Count -2 is below 1, no path"},
                          Case{5, false, "VertexBezier on Path: no mesh renderer with a material"}}) {
        auto* go = engine::GameObject::Create("Path");
        auto mat = NewMaterial();
        if (c.renderer)
            go->AddComponent<engine::MeshRenderer>()->SetMaterial(mat);
        auto* bezier = go->AddComponent<VertexBezier>();
        bezier->Count = c.count;
        bezier->Start();
        for (int i = 0; i < 3; ++i)
            bezier->Update();
        // The capture is not reset between cases. The counts stay apart because the three warning
        // texts differ.
        EXPECT_EQ(log->Count(c.warning), 1u) << c.warning;
        // Neither property may appear: a count without its path, or the reverse, would leave the
        // material half written.
        EXPECT_FALSE(mat->HasProperty("_BezierCount"));
        EXPECT_FALSE(mat->HasProperty("_BezierPath"));
        engine::Object::DestroyImmediate(go);
    }
}

TEST_F(SceneComponentsTest, RainCellsFollowTheirSineAndRestart) {
    auto* go = engine::GameObject::Create("Rain");
    auto* rain = go->AddComponent<Rain>();
    rain->mat = NewMaterial();
    rain->cellNum = 2;
    rain->tile = 15;
    rain->tileOffset = 0;
    rain->tilePosOffset = -1; // every restarted drop visible
    rain->random.seed(7);
    rain->Start();
    // cellNum is the length of a side, so 2 gives 2 * 2 = 4 cells.
    ASSERT_EQ(rain->_noiseArr.size(), 4u);
    EXPECT_THAT(rain->_intervalArr, ElementsAre(1, 1, 1, 1));
    EXPECT_THAT(rain->_lifeArr, ElementsAre(15, 15, 15, 15));
    // With no phase spread every cell shows frame trunc(sin(t) * life).
    // t = 0: frame 0; t = 0.1: sin 0.0998 * 15 = 1.49 -> 1: restart (interval 1.2 > 1).
    rain->Step(0.1f);
    // The frame is taken from the timer as it was before the step's time is added, so the first
    // step shows sin(0) = 0.
    EXPECT_THAT(rain->Frames(), ElementsAre(0, 0, 0, 0));
    rain->Step(0.1f);
    // The frame comes from the old lifetime of 15 although this step also restarts the drops:
    // 0.0998 * 15 truncates to 1, while a new lifetime of 30 would already have given 2.
    EXPECT_THAT(rain->Frames(), ElementsAre(1, 1, 1, 1));
    EXPECT_THAT(rain->_intervalArr, ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(rain->_alphaArr, ElementsAre(1, 1, 1, 1));
    // A restart draws a new lifetime of two or three times the tile value 15. Either is accepted,
    // so the check does not depend on what the seed yields.
    for (float life : rain->_lifeArr)
        EXPECT_TRUE(life == 30 || life == 45) << life;
    // The material receives the same numbers that Frames and _alphaArr hold, one entry per cell.
    EXPECT_THAT(rain->mat->Properties().GetFloatArray("_TileArr"), ElementsAre(1, 1, 1, 1));
    EXPECT_THAT(rain->mat->Properties().GetFloatArray("_AlphaArr"), ElementsAre(1, 1, 1, 1));
    EXPECT_NEAR(rain->_timer, 0.2f, 1e-6);
}

TEST_F(SceneComponentsTest, RainBelowOneBaseTileOrWithoutMaterialWritesNothing) {
    auto* go = engine::GameObject::Create("Rain");
    auto* rain = go->AddComponent<Rain>();
    auto mat = NewMaterial();
    rain->mat = mat;
    rain->baseTile = 0;
    rain->Start();
    rain->Step(0.5f);
    EXPECT_FALSE(mat->HasProperty("_TileArr"));
    EXPECT_FALSE(mat->HasProperty("_AlphaArr"));
    // The step returns before it adds its time, so a rain that cannot run does not advance its
    // timer either.
    EXPECT_EQ(rain->_timer, 0);
    // baseTile is valid again, which leaves the missing material as the one reason for the
    // warning.
    rain->baseTile = 16;
    rain->mat = nullptr;
    for (int i = 0; i < 3; ++i)
        rain->Step(0.5f);
    EXPECT_EQ(log->Count("Rain on Rain: no material, nothing is drawn"), 1u);
}

TEST_F(SceneComponentsTest, MeshRootPosWritesTheWorldPosition) {
    auto* parent = engine::GameObject::Create("Root");
    parent->transform()->SetLocalPosition({1, 2, 3});
    auto* go = engine::GameObject::Create("Particles", parent->transform());
    go->transform()->SetLocalPosition({10, 0, 0});
    auto mat = NewMaterial();
    go->AddComponent<engine::MeshRenderer>()->SetMaterial(mat);
    auto* root = go->AddComponent<MeshRootPos>();
    root->Update();
    // The position includes the parent: (1, 2, 3) + (10, 0, 0) = (11, 2, 3), with w = 0. The local
    // position would have been (10, 0, 0).
    EXPECT_EQ(mat->GetVector("_RootPos"), (engine::Vector4{11, 2, 3, 0}));

    auto* bare = engine::GameObject::Create("Bare")->AddComponent<MeshRootPos>();
    // Two updates and one warning: the component remembers that it has complained.
    bare->Update();
    bare->Update();
    EXPECT_EQ(log->Count("MeshRootPos on Bare: no renderer with a material"), 1u);
}

TEST_F(SceneComponentsTest, ScenesCarryTheComponentsByName) {
    // These strings are the registry keys, filled by RegisterComponentsFamily in SetUp. Renaming
    // one breaks the lookup of a component by that name.
    for (const char* name : {"Rain", "VertexBezier", "MeshRootPos", "Radar"})
        EXPECT_TRUE(engine::ComponentRegistry::IsRegistered(name)) << name;
}

} // namespace
