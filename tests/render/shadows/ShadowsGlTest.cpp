// Projected shadows and the plane reflection on the headless device: the ProjShadow
// component's measurements, the masks' sizes, formats, clears and lifetimes, the camera
// rule, and the pixels: a shadow darkens the ground under a caster and nowhere else, the
// reflection shows a caster's colour mirrored below it.
#include "engine/core/Log.h"
#include "engine/gfx/Shader.h"
#include "render/framework/EffectFamily.h"
#include "render/lights/EnvironmentLightVolume.h"
#include "render/lights/LightsFamily.h"
#include "render/shadows/PlaneReflectionRenderFeature.h"
#include "render/shadows/ProjShadow.h"
#include "render/shadows/ProjShadowRenderFeature.h"
#include "render/shadows/ShadowsFamily.h"
#include "render/showcase/BattleTestScene.h"
#include "tests/render/support/EffectFixture.h"
#include "tests/render/support/EffectSceneObjects.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

constexpr const char* kSettings = R"({"renderers": [{"features": [
    {"type": "ProjShadowRenderFeature", "settings": {"_renderPassEvent": "BeforeRenderingOpaques",
     "shadowMat": "resources://Shaders/Effects/ProjShadow", "blurMat": "resources://Shaders/Effects/ProjShadowBlur"}},
    {"type": "PlaneReflectionRenderFeature", "settings": {"_evt": "BeforeRenderingOpaques", "Mask": [8]}}]}]})";

class ShadowsTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        RegisterShadowsFamily();
        engine::VolumeManager::Instance().Stack().Refresh();
        log = engine::LogCapture::Install();
    }
    void TearDown() override {
        log->Uninstall();
        for (engine::GameObject* go : scene.objects)
            engine::Object::DestroyImmediate(go);
        objects.reset();
        EffectFixture::TearDown();
    }
    ProjShadowVolume& Shadow() {
        return *engine::VolumeManager::Instance().Stack().GetComponent<ProjShadowVolume>();
    }
    ProjShadowVolume* SwitchShadowOn() {
        auto* c = Profile().Add<ProjShadowVolume>();
        c->SetAllOverridesTo(true);
        c->Enable->SetValue(true);
        c->ShadowMask->SetValue(BattleTestScene::kRoleMask);
        return c;
    }
    PlaneReflectionVolume* SwitchReflectionOn() {
        auto* c = Profile().Add<PlaneReflectionVolume>();
        c->SetAllOverridesTo(true);
        c->Enable->SetValue(true);
        return c;
    }
    // The battle scene drawn into a target with a depth buffer.
    void BuildScene(int w, int h) {
        scene = BattleTestScene::Build();
        scene.DrawInto(w, h, gl);
    }
    const engine::CameraFrame& RenderBattle() {
        return Render(engine::CameraData::FromCamera(*scene.camera));
    }
    // The pixel where a world point appears (rows from the top).
    engine::Color At(const engine::Texture2D& image, engine::Vector3 world) const {
        const engine::Vector3 p = scene.camera->WorldToScreenPoint(world);
        return image.GetPixel(static_cast<int>(p.x), image.Height() - 1 - static_cast<int>(p.y));
    }

    std::shared_ptr<engine::LogCapture> log;
    BattleTestScene scene;
    std::unique_ptr<EffectSceneObjects> objects = std::make_unique<EffectSceneObjects>(gl);
};

TEST_F(ShadowsTest, ProjShadowMeasuresTheGroundOnceAndFollowsTheLightEveryFrameEvenWhenOff) {
    BuildScene(64, 64);
    engineLoop->Step(); // the component starts: it measures
    // Vertex 0 of the ground quad lies at height 0: the plane point is raised to 0.05.
    EXPECT_NEAR(Shadow()._PlanePoint.y, 0.05f, 1e-6);
    EXPECT_NEAR(Shadow()._PlanePoint.x, -6.0f, 1e-5);
    EXPECT_NEAR(Shadow()._PlaneNormal.y, 1.0f, 1e-5);
    EXPECT_NEAR(Shadow()._PlaneNormal.x, 0.0f, 1e-5);
    EXPECT_EQ(Shadow()._ProjLightPos, (engine::Vector3{-2.5f, 7, -2}));
    EXPECT_EQ(Shadow()._ProjShadowCol, (engine::Color{0, 0, 0, 0.75f}));
    EXPECT_FLOAT_EQ(Shadow()._ShadowGradient, 0.3f);
    EXPECT_FALSE(Shadow().Enable->Value());

    // The light moves and the ground moves: only the light is followed, with Enable off.
    scene.shadowLight->transform()->SetPosition({1, 5, 1});
    scene.ground->transform()->SetPosition({0, 2, 0});
    engineLoop->Step();
    EXPECT_EQ(Shadow()._ProjLightPos, (engine::Vector3{1, 5, 1}));
    EXPECT_NEAR(Shadow()._PlanePoint.y, 0.05f, 1e-6);
    // Measuring again takes the ground's new place.
    scene.projShadow->init();
    EXPECT_NEAR(Shadow()._PlanePoint.y, 2.05f, 1e-5);
}

TEST_F(ShadowsTest, AGroundWithoutAMeshLogsOnceAndLeavesTheVolumeAsItWas) {
    BuildScene(64, 64);
    const engine::Vector3 before = Shadow()._PlanePoint;
    auto* bare = engine::GameObject::Create("BareGround");
    scene.objects.push_back(bare);
    scene.projShadow->plane = bare->transform();
    scene.projShadow->init();
    scene.projShadow->init();
    EXPECT_EQ(log->Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_EQ(Shadow()._PlanePoint, before);
    scene.projShadow->plane = engine::Ref<engine::Transform>();
    scene.projShadow->init();
    EXPECT_EQ(Shadow()._PlanePoint, before);
}

TEST_F(ShadowsTest, OnTheBattleCameraTheShadowMaskIsHalfSizeWhiteAndTheReflectionAThirdIn16Bits) {
    width = 1334;
    height = 750;
    LoadSettings(kSettings);
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    SwitchShadowOn();
    auto* reflection = SwitchReflectionOn();
    reflection->ReflectionPlanePos->SetValue({0, 0.25f, 0});
    SetPicture("CombatCamera", Solid(width, height, {0.3f, 0.3f, 0.3f, 1}));
    const auto& frame = Render("CombatCamera");

    EXPECT_THAT(PassLists(frame),
                ElementsAre("ProjShadowPass/Render Shadow Pass", "PlaneReflectionPass/PlaneReflectionPass"));
    const auto mask = Acquired(frame, "ShadowMapHandle");
    EXPECT_EQ(mask.descriptor, (engine::TargetDescriptor{667, 375, engine::TargetFormat::R8, 0}));
    EXPECT_EQ(mask.filter, engine::TargetFilter::Bilinear);
    EXPECT_EQ(Acquired(frame, "shadowTempRT").descriptor,
              (engine::TargetDescriptor{1334, 750, engine::TargetFormat::R8, 0}));
    const auto target = Acquired(frame, "PlaneReflectionHandle");
    EXPECT_EQ(target.descriptor, (engine::TargetDescriptor{444, 250, engine::TargetFormat::RGB565, 0}));
    const auto clears = CommandsOf<engine::cmd::ClearRenderTarget>(frame);
    ASSERT_EQ(clears.size(), 3u);
    EXPECT_EQ(clears[1].color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(clears[2].color, (engine::Color{0, 0, 0, 1}));

    // The global values come before the casters' draw, in this order.
    const auto& shadowList = frame.lists[2];
    ASSERT_EQ(shadowList.tag, "Render Shadow Pass");
    std::vector<std::string> order;
    for (const auto& c : shadowList.commands)
        order.push_back(engine::ToString(c).substr(0, engine::ToString(c).find(' ')));
    EXPECT_THAT(order, ElementsAre("SetGlobalVector", "SetGlobalVector", "SetGlobalVector", "SetGlobalVector",
                                   "SetGlobalFloat", "SetGlobalVector", "DrawRenderers", "GetTemporaryRT",
                                   "Blit", "SetGlobalTexture"));
    const auto draws = CommandsOf<engine::cmd::DrawRenderers>(frame);
    EXPECT_EQ(draws[0].drawing.shaderTagIds, std::vector<int>{engine::NameId::Of("ProjShadow")});
    EXPECT_EQ(draws[0].filtering.layerMask, BattleTestScene::kRoleMask);
    EXPECT_EQ(draws[1].drawing.shaderTagIds, std::vector<int>{engine::NameId::Of("Reflection")});
    EXPECT_EQ(draws[1].filtering.layerMask, 1u << 8);
    const auto vectors = CommandsOf<engine::cmd::SetGlobalVector>(frame);
    EXPECT_EQ(engine::NameId::NameOf(vectors.back().nameId), "_ReflectionPlanePos");
    EXPECT_EQ(vectors.back().value, (engine::Vector4{0, 0.25f, 0, 0}));

    // The masks go at the passes' clean-up; "shadowTempRT" lives to the frame's end.
    EXPECT_THAT(LeftToFrameEnd(frame), ElementsAre("shadowTempRT"));
    EXPECT_TRUE(Unreleased(frame).empty());

    // Not on another camera; not with Enable off.
    SetPicture("SceneCamera", Solid(width, height, {0.3f, 0.3f, 0.3f, 1}));
    EXPECT_TRUE(PassLists(Render("SceneCamera")).empty());
    Profile().components.clear();
    EXPECT_TRUE(PassLists(Render("CombatCamera")).empty());
}

TEST_F(ShadowsTest, AShadowDarkensTheGroundUnderACasterAndNowhereElse) {
    LoadSettings(kSettings);
    BuildScene(200, 120);
    const auto& off = RenderBattle();
    EXPECT_TRUE(PassLists(off).empty());
    const auto plain = Pixels("CombatCamera");
    SwitchShadowOn();
    RenderBattle();
    const auto shadowed = Pixels("CombatCamera");

    // The light is up and to the front left: the mage's shadow falls behind it to the
    // right. Ground there darkens; ground in front of the characters, the far corner and
    // the mage itself do not change.
    const engine::Vector3 inShadow{0.7f, 0.02f, 1.1f};
    EXPECT_LT(Luma(At(*shadowed, inShadow)), Luma(At(*plain, inShadow)) - 0.15f);
    for (engine::Vector3 lit :
         {engine::Vector3{0, 0.02f, -2.5f}, engine::Vector3{-4, 0.02f, 4}, engine::Vector3{0, 0.8f, -0.4f}})
        EXPECT_NEAR(Luma(At(*shadowed, lit)), Luma(At(*plain, lit)), 0.02f) << lit.x << "," << lit.z;
}

// The full-size shadow mask the ground reads ("_ShadowRT") after the last frame.
std::shared_ptr<engine::Texture2D> ShadowMask() {
    auto rt =
        std::dynamic_pointer_cast<engine::RenderTexture>(engine::Shader::Globals().GetTexture("_ShadowRT"));
    return rt ? rt->ReadPixels() : nullptr;
}

TEST_F(ShadowsTest, OverlappingShadowsDarkenOnce) {
    // The archer stands in the end of the mage's shadow, so the two shadows overlap; each
    // box also covers every point of its own shadow with at least two faces.
    LoadSettings(kSettings);
    BuildScene(400, 240);
    scene.characters[2]->transform()->SetPosition({0.95f, 0, 0.75f});
    SwitchShadowOn();
    Shadow()._ShadowGradient = 0; // every shadow point as dark as the shadow colour says
    const float alone = 1 - Shadow()._ProjShadowCol.a;
    const auto maskWith = [&](std::vector<int> casters) {
        for (int i = 0; i < 3; ++i)
            scene.characters[i]->SetLayer(std::find(casters.begin(), casters.end(), i) != casters.end()
                                              ? BattleTestScene::kRoleLayer
                                              : 0);
        RenderBattle();
        return ShadowMask();
    };
    const auto mage = maskWith({1});
    const auto archer = maskWith({2});
    const auto both = maskWith({1, 2});
    ASSERT_NE(both, nullptr);
    // Well inside a shadow (away from the blurred rim) the mask is as dark as one shadow.
    const auto inside = [&](const engine::Texture2D& m, int x, int y) {
        return m.GetPixel(x, y).r < alone + 0.05f;
    };
    double overlapSum = 0, singleSum = 0;
    int overlap = 0, single = 0;
    for (int y = 0; y < both->Height(); ++y)
        for (int x = 0; x < both->Width(); ++x) {
            const bool inMage = inside(*mage, x, y), inArcher = inside(*archer, x, y);
            if (inMage && inArcher) {
                overlapSum += both->GetPixel(x, y).r;
                ++overlap;
            } else if (inMage != inArcher) {
                singleSum += both->GetPixel(x, y).r;
                ++single;
            }
        }
    ASSERT_GT(overlap, 20);
    ASSERT_GT(single, 200);
    EXPECT_NEAR(singleSum / single, alone, 0.03);
    EXPECT_NEAR(overlapSum / overlap, singleSum / single, 0.03);
}

TEST_F(ShadowsTest, TheShadowTakesTheShadowColourAndTheEnvironmentLightLiftsIt) {
    LoadSettings(kSettings);
    BuildScene(200, 120);
    RenderBattle();
    const auto plain = Pixels("CombatCamera");
    SwitchShadowOn();
    Shadow()._ProjShadowCol = {0.1f, 0.2f, 0.7f, 0.8f};
    RenderBattle();
    const auto blue = Pixels("CombatCamera");
    const engine::Vector3 inShadow{0.7f, 0.02f, 1.1f}, lit{0, 0.02f, -2.5f};
    const auto blueness = [](engine::Color c) { return c.b / std::max(c.r, 1e-3f); };
    // A blue shadow: darker than the ground and bluer than it.
    const engine::Color ground = At(*plain, inShadow), shadow = At(*blue, inShadow);
    EXPECT_LT(Luma(shadow), Luma(ground) - 0.1f);
    EXPECT_GT(blueness(shadow), blueness(ground) * 1.2f);

    // A warm environment light fills the shadow: brighter, redder; lit ground unchanged.
    RegisterLightsFamily();
    engine::VolumeManager::Instance().Stack().Refresh();
    auto* environment = Profile().Add<EnvironmentLightVolume>();
    environment->SetAllOverridesTo(true);
    environment->EnvironmentColor->SetValue({0.6f, 0.4f, 0.1f, 1});
    RenderBattle();
    const auto warm = Pixels("CombatCamera");
    const engine::Color filled = At(*warm, inShadow);
    EXPECT_GT(Luma(filled), Luma(shadow) + 0.05f);
    EXPECT_GT(filled.r - shadow.r, filled.b - shadow.b + 0.05f);
    EXPECT_LT(blueness(filled), blueness(shadow));
    EXPECT_NEAR(Luma(At(*warm, lit)), Luma(At(*blue, lit)), 0.01f);
}

TEST_F(ShadowsTest, TheReflectionShowsACastersColourMirroredBelowThePlaneLine) {
    LoadSettings(kSettings);
    BuildScene(200, 120);
    RenderBattle();
    const auto plain = Pixels("CombatCamera");
    SwitchReflectionOn();
    const auto& frame = RenderBattle();
    EXPECT_THAT(PassLists(frame), ElementsAre("PlaneReflectionPass/PlaneReflectionPass"));
    const auto reflected = Pixels("CombatCamera");

    // Where the warrior (red) would be seen mirrored below the ground, the ground turns
    // red; the ground beside it keeps its colour.
    const engine::Vector3 mirrored{-1.9f, -0.5f, 0.6f};
    const engine::Color before = At(*plain, mirrored);
    const engine::Color after = At(*reflected, mirrored);
    EXPECT_GT(after.r - before.r, 0.2f);
    EXPECT_LT(std::fabs(after.b - before.b), 0.1f);
    const engine::Vector3 beside{-4.5f, 0, -2};
    EXPECT_NEAR(Luma(At(*reflected, beside)), Luma(At(*plain, beside)), 0.02f);
}

TEST_F(ShadowsTest, TheReflectionFadesAwayFromTheContactLine) {
    LoadSettings(kSettings);
    BuildScene(300, 180);
    RenderBattle();
    const auto plain = Pixels("CombatCamera");
    SwitchReflectionOn();
    RenderBattle();
    const auto reflected = Pixels("CombatCamera");
    // Down the mirror image of the warrior's front face (the warrior is 1.3 high), the
    // red it adds to the ground falls from the contact line on and is all but gone by
    // its top.
    std::vector<float> added;
    for (float depth : {0.05f, 0.3f, 0.55f, 0.8f, 1.05f, 1.25f}) {
        const engine::Vector3 mirrored{-1.9f, -depth, 0.25f};
        added.push_back(At(*reflected, mirrored).r - At(*plain, mirrored).r);
    }
    EXPECT_GT(added.front(), 0.2f);
    for (size_t i = 1; i < added.size(); ++i)
        EXPECT_LE(added[i], added[i - 1] + 0.01f) << "at step " << i;
    EXPECT_LT(added[3], 0.6f * added.front());
    EXPECT_LT(added.back(), 0.15f * added.front());
}

TEST_F(ShadowsTest, ARendererWithoutTheAskedPassAndATagNoShaderHasDrawNothing) {
    // The shadow pass asks for "ProjShadow" on all layers: the ground's shader has no
    // such pass and is not drawn, the mask stays white where only ground is.
    LoadSettings(kSettings);
    BuildScene(64, 64);
    auto* c = SwitchShadowOn();
    c->ShadowMask->SetValue(1u << BattleTestScene::kGroundLayer);
    engine::Shader::SetGlobalTexture("_ShadowRT", nullptr);
    const auto plain = [&] {
        Profile().components.clear();
        RenderBattle();
        return Pixels("CombatCamera");
    }();
    SwitchShadowOn()->ShadowMask->SetValue(1u << BattleTestScene::kGroundLayer);
    RenderBattle();
    const auto after = Pixels("CombatCamera");
    EXPECT_NEAR(MeanLuma(*after), MeanLuma(*plain), 0.01f);

    std::vector<engine::DrawCandidate> candidates;
    renderers.Collect(engine::CameraData::FromCamera(*scene.camera), candidates);
    engine::DrawingSettings drawing{{engine::NameId::Of("NoShaderHasThisTag")}};
    EXPECT_TRUE(engine::SelectDrawItems(candidates, drawing, engine::FilteringSettings{}).empty());
}

TEST_F(ShadowsTest, RenderingLayerMasksOfRenderersFilterTheirDraws) {
    BuildScene(64, 64);
    auto* warrior = scene.characters[0]->GetComponent<engine::MeshRenderer>();
    warrior->renderingLayerMask = 1u << 3;
    std::vector<engine::DrawCandidate> candidates;
    renderers.Collect(engine::CameraData::FromCamera(*scene.camera), candidates);
    engine::DrawingSettings drawing{{engine::NameId::Of("Reflection")}};
    engine::FilteringSettings filter;
    filter.renderingLayerMask = 1u << 4;
    EXPECT_EQ(engine::SelectDrawItems(candidates, drawing, filter).size(), 2u);
    filter.renderingLayerMask = 1u << 3;
    EXPECT_EQ(engine::SelectDrawItems(candidates, drawing, filter).size(), 3u);
}

} // namespace
