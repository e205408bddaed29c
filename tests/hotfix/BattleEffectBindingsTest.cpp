// Game code driving the battle effects through the host API assembly: the volumetric,
// mask, shadow and reflection components of a volume's profile and of the blended stack,
// and the ProjShadow scene component's gradient, seen in the frame dump.
#include "render/framework/RendererSettings.h"
#include "render/shadows/ProjShadow.h"
#include "render/shadows/ProjShadowVolume.h"
#include "render/showcase/BattleTestScene.h"
#include "tests/hotfix/EffectBindingsFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class BattleEffectBindingsTest : public EffectBindingsFixture {
protected:
    BattleEffectBindingsTest() : EffectBindingsFixture("battle-effects", "HotFixEffects.Battle") {}
    void SetUp() override {
        EffectBindingsFixture::SetUp();
        global->GetComponent<engine::Volume>()->profile = std::make_shared<engine::VolumeProfile>();
        // Recording only: materials are left out, so the passes that need none show.
        auto settings = RendererSettings::Parse(R"({"renderers": [{"features": [
            {"type": "ToneMappingRenderFeature"}, {"type": "ProjShadowRenderFeature"},
            {"type": "PlaneReflectionRenderFeature", "settings": {"Mask": [8]}}]}]})",
                                                "battle.json");
        settings.ApplyTo(pipeline.renderer);
        pipeline.renderer.drawSceneObjects = false;
        scene = BattleTestScene::Build(false);
        scene.projShadow->init();
    }
    void TearDown() override {
        for (engine::GameObject* go : scene.objects)
            engine::Object::DestroyImmediate(go);
        engine::Object::DestroyImmediate(global);
        EffectBindingsFixture::TearDown();
    }
    std::string Frame() { return EffectBindingsFixture::Frame("CombatCamera"); }

    BattleTestScene scene;
};

TEST_F(BattleEffectBindingsTest, HotFixCodeSwitchesTheBattleEffectsAndTunesTheShadowComponent) {
    EXPECT_THAT(Frame(), Not(HasSubstr("Render Shadow Pass")));
    EXPECT_EQ(Call("StackShadow"), "point y 0.050, gradient 0.3, light y 7, enable False");

    // Clamped on the way in: Atten stays within 0..1.
    EXPECT_EQ(Call("SwitchAllOn"), "atten 1, mask 256");
    const std::string dump = Frame();
    EXPECT_THAT(dump, HasSubstr("Render Shadow Pass"));
    EXPECT_THAT(dump, HasSubstr("PlaneReflectionPass"));
    EXPECT_THAT(dump, HasSubstr("ToneMappingPass"));
    EXPECT_THAT(dump, HasSubstr("_ReflectionPlanePos"));
    EXPECT_EQ(Call("StackShadow"), "point y 0.050, gradient 0.3, light y 7, enable True");

    EXPECT_EQ(Call("ChangeGradient"), "gradient 0.3, now 0.8, stack 0.8, alpha 0.5");
    EXPECT_FLOAT_EQ(scene.projShadow->gradient, 0.8f);
    EXPECT_EQ(scene.projShadow->c, (engine::Color{0.1f, 0, 0, 0.5f}));
}

} // namespace
