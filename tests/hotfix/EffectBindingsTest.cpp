// Game code switching render effects through the host API assembly: the volume
// components of the blended stack and of a volume's profile, seen in the frame dump.
#include "engine/content/Resources.h"
#include "render/framework/DualBlur.h"
#include "render/framework/RendererSettings.h"
#include "render/framework/TempRenderFeature.h"
#include "render/lights/LightEffectVolume.h"
#include "render/lights/MapAddLightsVolume.h"
#include "tests/hotfix/EffectBindingsFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs static methods of the managed test assembly and checks their effect from the native side.
// Each test first renders a frame without the pass it is about, calls managed code to switch the
// effect on, then renders again and looks for the pass name in the dump. Values are also compared
// on native volume components, taken from the global volume's profile or from the blended stack.
// Stack values are read after a Frame call, so they reflect what that frame was rendered with.
class EffectBindingsTest : public EffectBindingsFixture {
protected:
    EffectBindingsTest() : EffectBindingsFixture("effects", "HotFixEffects.Effects") {}
    void SetUp() override {
        // Call and Lights run in the domain created here, and global stays null until this
        // returns.
        EffectBindingsFixture::SetUp();
        pipeline.renderer.AddFeature<TempRenderFeature>();
    }
    // Hides the base method to supply a default camera; the qualified call is what keeps it from
    // calling itself.
    std::string Frame(const char* camera = "SceneCamera") { return EffectBindingsFixture::Frame(camera); }
    // Call is bound to the class named in the constructor, so methods of this second managed class
    // need their own route through the same domain.
    std::string Lights(const char* method) {
        return domain->CallStatic("HotFixEffects.LightsAndBlur", method, {}).Text();
    }
    // The client's renderer settings (recording only: no device, so no shader compiles).
    void LoadClientSettings() {
        // The resource root is shared state. It is put back before the assertion below, because a
        // failing ASSERT returns at once and would leave the changed root to later tests.
        const std::string previous = engine::Resources::Root();
        engine::Resources::SetRoot(std::string(std::getenv("KESTREL_SOURCE_DIR")) + "/content/Resources");
        auto doc = RendererSettings::Load(engine::Resources::Root() + "/RendererSettings.json");
        doc.ApplyTo(pipeline.renderer);
        engine::Resources::SetRoot(previous);
        // A failure here ends only this helper; the calling test goes on. The message is built
        // only on failure, when Errors() has a first element.
        ASSERT_TRUE(doc.Errors().empty()) << doc.Errors().front();
    }
    template <class T> T* Stack() { return engine::VolumeManager::Instance().Stack().GetComponent<T>(); }
};

TEST_F(EffectBindingsTest, HotFixCodeSwitchesAnEffectOnAndOffThroughTheGlobalVolume) {
    EXPECT_THAT(Frame(), Not(HasSubstr("TempRenderPass")));
    EXPECT_EQ(Call("StackTemp"), "enable False, active False");

    EXPECT_EQ(Call("SwitchTempOn"), "had False, enable True, override True");
    // The profile the host holds is the one game code wrote.
    auto* temp = global->GetComponent<engine::Volume>()->profile->Get<TempVolume>();
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(temp->Enable->Value());
    EXPECT_TRUE(temp->Enable->overrideState);
    EXPECT_THAT(Frame(), HasSubstr("TempRenderPass"));
    EXPECT_EQ(Call("StackTemp"), "enable True, active True");

    // Switched off: the pass leaves the next frame.
    EXPECT_EQ(Call("SwitchTempOff"), "off");
    EXPECT_THAT(Frame(), Not(HasSubstr("TempRenderPass")));
    EXPECT_EQ(Call("NoVolumeOnAPlainObject"), "null");
}

TEST_F(EffectBindingsTest, HotFixCodeSwitchesTheMapLightsAndSetsTheMapOnTheStack) {
    LoadClientSettings();
    EXPECT_THAT(Frame("obj_mapCamera"), Not(HasSubstr("Render Light Pass")));
    EXPECT_EQ(Lights("MapLightsOn"), "override True, lights 2, second on False, bg True, first at 10,20");
    EXPECT_EQ(Lights("MapFields"), "change True, size 100x50, change True");
    const std::string dump = Frame("obj_mapCamera");
    EXPECT_THAT(dump, HasSubstr("MapAddLightsRenderPass"));
    EXPECT_THAT(dump, HasSubstr("Render Light Pass"));
    // Same volume state, different camera: the light pass shows for obj_mapCamera and not for this
    // one.
    EXPECT_THAT(Frame("CombatCamera"), Not(HasSubstr("Render Light Pass")));

    // What the effects read this frame: the profile's values blended into the stack.
    auto* light = Stack<LightEffectVolume>();
    EXPECT_FLOAT_EQ(light->_DarkIntensity->Value(), 0.6f);
    EXPECT_EQ(light->_Center->Value(), (engine::Vector2{0.3f, 0.7f}));
    auto* lights = Stack<MapAddLightsVolume>();
    // Stops the test unless there are exactly two lights, since elements 0 and 1 are indexed
    // below.
    ASSERT_EQ(lights->AddLightParams->Value().size(), 2u);
    EXPECT_EQ(lights->AddLightParams->Value()[0]->Pos, (engine::Vector3{10, 20, 0}));
    EXPECT_FLOAT_EQ(lights->AddLightParams->Value()[0]->Range, 3);
    EXPECT_EQ(lights->AddLightParams->Value()[0]->color, (engine::Color{1, 0.5f, 0, 1}));
    EXPECT_FALSE(lights->AddLightParams->Value()[1]->UseLight);
    EXPECT_EQ(lights->MapSize, (engine::Vector2{100, 50}));

    // Assigned values are clamped into the parameter's range.
    EXPECT_EQ(Lights("Clamp"), "1 2");
    // 55 lights are assigned, so the last 5 are dropped and the log line reports it.
    EXPECT_EQ(Lights("TooManyLights"), "kept 50");
    EXPECT_TRUE(log->Contains("AddLightParams: 55 lights, the first 50 are kept"));
}

TEST_F(EffectBindingsTest, HotFixCodeSwitchesTheDualBlurOnInBattle) {
    LoadClientSettings();
    // Shows that loading the settings alone does not bring the blur pass in; the managed call
    // does.
    EXPECT_THAT(Frame("CombatCamera"), Not(HasSubstr("Render DualBlur Effects")));
    EXPECT_EQ(Lights("DualBlurOn"), "on True");
    EXPECT_THAT(Frame("CombatCamera"), HasSubstr("Render DualBlur Effects"));
    EXPECT_FLOAT_EQ(Stack<DualBlur>()->BlurRadius->Value(), 2);
}

} // namespace
