// Game code switching the screen and final post effects through the host API assembly:
// the map camera's frame shows the fog and scan it switched, values out of range are
// clamped, and a parameter GlobalVolumeAnim replaced is the one hot-fix code reads.
#include "render/finalpost/FinalPostRenderFeature.h"
#include "render/screen/FogRenderFeature.h"
#include "render/screen/GlobalVolumeAnim.h"
#include "tests/hotfix/EffectBindingsFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;

class ScreenEffectBindingsTest : public EffectBindingsFixture {
protected:
    ScreenEffectBindingsTest() : EffectBindingsFixture("screen-effects", "HotFixEffects.ScreenEffects") {}
    void SetUp() override {
        EffectBindingsFixture::SetUp();
        // Features without materials still enqueue by their rules; the frame dump shows
        // which passes each camera was given (the passes then record nothing).
        pipeline.renderer.AddFeature<FogRenderFeature>();
        pipeline.renderer.AddFeature<FinalPostRenderFeature>();
    }
    void Blend() { engine::VolumeManager::Instance().Update({}); }
};

TEST_F(ScreenEffectBindingsTest, HotFixCodeSwitchesTheMapEffectsThroughTheGlobalVolume) {
    Blend();
    EXPECT_EQ(Call("Stack"),
              "fog False active False at 0,0; scan True 0.5,0.5 len 0.1; galaxy False dissolve 0; "
              "rain False; scene fog False; transfer 0; retro 0");
    EXPECT_EQ(Call("MapEffectsOn"), "fog True, scan True at 0.4");
    Blend();
    EXPECT_EQ(Call("Stack"),
              "fog True active True at 0.5,0.5; scan True 0.25,0.75 len 0.4; galaxy False dissolve 0; "
              "rain False; scene fog False; transfer 1.5; retro 0.5");
    // The fog feature now hands its pass to the map camera.
    auto* fog = dynamic_cast<FogRenderFeature*>(pipeline.renderer.Features()[0].get());
    ASSERT_NE(fog, nullptr);
    EXPECT_TRUE(fog->_fogVolume->Enable->Value());
    EXPECT_EQ(Call("SwitchFogOff"), "off");
    Blend();
    EXPECT_FALSE(fog->_fogVolume->Enable->Value());
}

TEST_F(ScreenEffectBindingsTest, ValuesOutOfRangeAreClamped) {
    EXPECT_EQ(Call("OutOfRange"), "0.05 100 0 1");
}

TEST_F(ScreenEffectBindingsTest, ReplacedParametersAreTheOnesHotFixCodeReads) {
    auto* anim = engine::GameObject::Create("Anim")->AddComponent<GlobalVolumeAnim>();
    anim->Start();
    anim->galaxyEnabled = true;
    anim->dissolveValue = 1.7f;
    anim->Update();
    EXPECT_THAT(Call("Stack"), HasSubstr("galaxy True dissolve 1.7"));
}

TEST_F(ScreenEffectBindingsTest, HotFixCodeDrivesTheAnimator) {
    auto* anim = engine::GameObject::Create("Anim")->AddComponent<GlobalVolumeAnim>();
    anim->Start();
    EXPECT_EQ(domain->CallStatic("HotFixEffects.AnimatorEffects", "DriveAnimator", {}).Text(),
              "alpha 1, galaxy True, rain alpha 0.25");
    EXPECT_TRUE(anim->galaxyEnabled);
    EXPECT_FLOAT_EQ(anim->dissolveValue, 0.5f);
    EXPECT_TRUE(anim->_rainScreenVolume->Enable->Value()); // switched at once by the call
    anim->Update();
    EXPECT_THAT(Call("Stack"), HasSubstr("galaxy True dissolve 0.5"));
}

} // namespace
