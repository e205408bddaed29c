// Game code switching render effects through the host API assembly: the volume
// components of the blended stack and of a volume's profile, seen in the frame dump.
#include "hotfix/EffectBindings.h"
#include "engine/core/GameObject.h"
#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/Volume.h"
#include "engine/pipeline/VolumeManager.h"
#include "hotfix/HotFixHost.h"
#include "render/framework/RenderFrameworkTypes.h"
#include "render/framework/TempRenderFeature.h"
#include "tests/engine/mono/ManagedFixture.h"

#include <gmock/gmock.h>

namespace {

using engine::mono::testing::Managed;
using ::testing::HasSubstr;
using ::testing::Not;

class EffectBindingsTest : public engine::mono::testing::ManagedTest {
protected:
    void SetUp() override {
        HotFixHost::RegisterHostBindings();
        RegisterEffectBindings();
        ManagedTest::SetUp();
        RegisterRenderFrameworkTypes();
        engine::VolumeManager::Instance().ResetStack();
        domain = engine::mono::Domain::Create("effects");
        domain->LoadAssembly(Managed("HotFix_Effects.dll"), Managed("HotFix_Effects.pdb"),
                             "HotFix_Effects.dll");
        global = engine::GameObject::Create("GlobalVolume");
        global->AddComponent<engine::Volume>();
        pipeline.renderer.AddFeature<TempRenderFeature>();
    }
    void TearDown() override {
        engine::VolumeManager::Instance().ResetStack();
        ManagedTest::TearDown();
    }
    std::string Call(const char* method) {
        return domain->CallStatic("HotFixEffects.Effects", method, {}).Text();
    }
    std::string Frame() {
        pipeline.RenderFrame({engine::CameraData::Make("SceneCamera", 64, 64)});
        return engine::FrameDumpText(pipeline.LastFrame());
    }

    engine::GameObject* global = nullptr;
    engine::RenderPipeline pipeline;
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

} // namespace
