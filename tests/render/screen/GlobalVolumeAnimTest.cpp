// GlobalVolumeAnim: what it writes into the blended stack, as a table of cases, and the
// galaxy frame rendered after it ran.
#include "render/screen/GlobalVolumeAnim.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/blur/BlurFamily.h"
#include "render/framework/DualBlur.h"
#include "render/framework/ZoomBlur.h"
#include "render/screen/GalaxyRenderFeature.h"
#include "render/screen/ScreenFamily.h"
#include "tests/render/support/EffectFixture.h"

#include <gmock/gmock.h>

namespace {

// Runs GlobalVolumeAnim by hand on the shared volume stack and reads back what it wrote. Each test
// sets the animator's public fields, calls Update and then looks at the stack's components, or at
// a material the values end up in. Two ways of writing are told apart: a parameter object replaced
// by a new one, seen from its address, its override flag or an unclamped value, and a value
// assigned to the existing object. Start must have run before Update, as it finds the components
// that Update writes to.
class GlobalVolumeAnimTest : public EffectFixture {
protected:
    // Both families are registered before Start, which looks up the galaxy, rain and blur
    // components in the stack. Start and Update are called directly, so a test decides exactly
    // when the animator writes.
    void SetUp() override {
        EffectFixture::SetUp();
        RegisterScreenFamily();
        RegisterBlurFamily();
        anim = engine::GameObject::Create("Anim")->AddComponent<GlobalVolumeAnim>();
        anim->Start();
    }
    // Looks the component up on each call. The parameters inside it are replaced by Update, so a
    // reference to one of them should not be kept across that call.
    GalaxyVolume& Galaxy() { return *engine::VolumeManager::Instance().Stack().GetComponent<GalaxyVolume>(); }
    RainScreenVolume& RainScreen() {
        return *engine::VolumeManager::Instance().Stack().GetComponent<RainScreenVolume>();
    }
    GlobalVolumeAnim* anim = nullptr;
};

TEST_F(GlobalVolumeAnimTest, ReplacementParametersHoldTheAnimatorsValues) {
    // The animator has to hold the stack's own component; with a copy, the checks below would read
    // values it never wrote.
    ASSERT_EQ(anim->_galaxyVolume, &Galaxy());
    ASSERT_EQ(anim->_rainScreenVolume, &RainScreen());
    struct Case {
        float dissolve, rotateY, rotateBGY, alpha;
        float expectedDissolve;
    };
    // A replacement is created with the value, which is not clamped.
    for (const Case& c :
         {Case{0.5f, 2, 3, 0.25f, 0.5f}, Case{1.7f, -1, 0, 1, 1.7f}, Case{-0.3f, 0, 0, 0, -0.3f}}) {
        anim->dissolveValue = c.dissolve;
        anim->rotateY = c.rotateY;
        anim->rotateBGY = c.rotateBGY;
        anim->Alpha = c.alpha;
        anim->Update();
        EXPECT_FLOAT_EQ(Galaxy()._dissolveIntensity->Value(), c.expectedDissolve) << c.dissolve;
        EXPECT_FLOAT_EQ(Galaxy()._RotateSpeedY->Value(), c.rotateY);
        EXPECT_FLOAT_EQ(Galaxy()._RotateSpeedBGY->Value(), c.rotateBGY);
        EXPECT_FLOAT_EQ(Galaxy()._Alpha->Value(), c.alpha);
        // The new parameter has its override flag off, although the value it holds is in effect.
        EXPECT_FALSE(Galaxy()._dissolveIntensity->overrideState);
        // The replacement keeps the range: an assignment to it clamps.
        EXPECT_FLOAT_EQ(Galaxy()._dissolveIntensity->min, 0.0f);
        EXPECT_FLOAT_EQ(Galaxy()._dissolveIntensity->max, 1.0f);
    }
    // Assigning 1.7 to the existing clamped parameter instead stores 1.
    Galaxy()._dissolveIntensity->SetValue(1.7f);
    EXPECT_FLOAT_EQ(Galaxy()._dissolveIntensity->Value(), 1.0f);
}

TEST_F(GlobalVolumeAnimTest, EnableIsReplacedOnlyWhenItChanges) {
    struct Step {
        bool galaxy, rain;
        bool galaxyReplaced, rainReplaced;
    };
    // The steps build on each other: each starts from the switches the one before left. From
    // {true, false}, the step {true, true} replaces only the rain switch, and {false, true} then
    // replaces only the galaxy's.
    const Step steps[] = {
        {false, false, false, false},                              // both already off: nothing written
        {true, false, true, false},   {true, false, false, false}, // unchanged
        {true, true, false, true},    {false, true, true, false},
    };
    for (const Step& s : steps) {
        // The addresses are kept because the value alone cannot show whether an equal one was
        // written again.
        const auto* galaxyBefore = Galaxy().Enable.get();
        const auto* rainBefore = RainScreen().Enable.get();
        anim->galaxyEnabled = s.galaxy;
        anim->rainEnabled = s.rain;
        anim->Update();
        EXPECT_EQ(Galaxy().Enable.get() != galaxyBefore, s.galaxyReplaced);
        EXPECT_EQ(RainScreen().Enable.get() != rainBefore, s.rainReplaced);
        EXPECT_EQ(Galaxy().Enable->Value(), s.galaxy);
        EXPECT_EQ(RainScreen().Enable->Value(), s.rain);
    }
}

TEST_F(GlobalVolumeAnimTest, ReplacedParametersNoLongerFollowTheScenesVolumes) {
    auto* galaxy = Profile().Add<GalaxyVolume>(false);
    galaxy->_Alpha->overrideState = true;
    galaxy->_Alpha->SetValue(0.9f);
    // First blend: the profile's 0.9 reaches the stack, which proves that the volume works before
    // the animator steps in.
    engine::VolumeManager::Instance().Update({});
    EXPECT_FLOAT_EQ(Galaxy()._Alpha->Value(), 0.9f);
    anim->Alpha = 0.2f;
    anim->Update();
    // Second blend: the profile still asks for 0.9, but the parameter put in by Update is not one
    // the blend writes to, so 0.2 stays.
    engine::VolumeManager::Instance().Update({});
    EXPECT_FLOAT_EQ(Galaxy()._Alpha->Value(), 0.2f);
}

TEST_F(GlobalVolumeAnimTest, TheBlursTakeTheAnimatorsValues) {
    auto& stack = engine::VolumeManager::Instance().Stack();
    auto* dual = stack.GetComponent<DualBlur>();
    auto* zoom = stack.GetComponent<ZoomBlur>();
    ASSERT_EQ(anim->_dualBlurVolume, dual);
    ASSERT_EQ(anim->_zoomBlur, zoom);
    anim->smoothness = 1.7f;
    anim->FocusPower = 30;
    anim->dualBlurEnabled = true;
    anim->Update();
    EXPECT_FLOAT_EQ(dual->_Smoothness->Value(), 1.7f); // created with the value: not clamped
    EXPECT_FLOAT_EQ(zoom->focusPower->Value(), 30.0f);
    EXPECT_TRUE(dual->Enable->Value());
    const auto* enable = dual->Enable.get();
    anim->Update();
    EXPECT_EQ(dual->Enable.get(), enable); // unchanged: not written again

    // Sets fixed starting values, again by replacement, as the cleared override flag below shows.
    anim->initParams();
    EXPECT_FLOAT_EQ(dual->BlurRadius->Value(), 5.0f);
    EXPECT_FLOAT_EQ(dual->_Thresold0->Value(), 0.57f);
    EXPECT_FALSE(dual->_Thresold0->overrideState);
}

TEST_F(GlobalVolumeAnimTest, RainMaterialGetsItsValues) {
    // No shader is needed here: the material stores the values by name and the test reads them
    // back through its own pointer.
    auto mat = std::make_shared<engine::Material>(nullptr);
    anim->rainScreenMat = mat;
    anim->rainAlpha = 0.4f;
    anim->rainSpeed = 2;
    anim->rainBlur = 3;
    anim->Update();
    EXPECT_FLOAT_EQ(mat->GetFloat("_Alpha"), 0.4f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_T"), 2.0f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_Blur"), 3.0f);
}

TEST_F(GlobalVolumeAnimTest, TheGalaxyFrameAfterTheAnimatorRanUsesItsDissolve) {
    LoadSettings(R"({"renderers": [{"features": [{"type": "GalaxyRenderFeature",
        "settings": {"GalaxyMat": "resources://Shaders/Effects/Galaxy", "CameraName": "CombatCamera"}}]}]})");
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    // No volume is added to the profile, so the galaxy is switched on by the animator's write to
    // the stack alone.
    anim->galaxyEnabled = true;
    anim->dissolveValue = 0.5f;
    // Must come before Render, and what it writes has to survive the frame's own work on the
    // stack.
    anim->Update();
    SetPicture("CombatCamera", Solid(width, height, {0.5f, 0.5f, 0.5f, 1}));
    const auto& frame = Render("CombatCamera");
    EXPECT_THAT(PassLists(frame), ::testing::ElementsAre("GalaxyPass/Galaxy Render Pass"));
    auto* feature = dynamic_cast<GalaxyRenderFeature*>(pipeline.renderer.Features()[0].get());
    // Follows the 0.5 all the way: animator field, stack parameter, then the material, which the
    // pass fills when it draws.
    EXPECT_FLOAT_EQ(feature->GalaxyMat->GetFloat("_dissolveIntensity"), 0.5f);
}

} // namespace
