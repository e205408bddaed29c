// The battle test scene with the client's renderer settings and every battle effect on:
// the passes in the order of their injection points, every mask released by the end of
// the camera's frame, and steady frames that create no new render texture.
#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "render/effects/EffectFamilies.h"
#include "render/framework/EffectFamily.h"
#include "render/masks/CombatToneMappingVolume.h"
#include "render/masks/ToneMappingVolume.h"
#include "render/shadows/PlaneReflectionVolume.h"
#include "render/shadows/ProjShadow.h"
#include "render/shadows/ProjShadowVolume.h"
#include "render/showcase/BattleTestScene.h"
#include "render/showcase/Showcases.h"
#include "render/volumetric/MeshVolumetricLightVolume.h"
#include "render/volumetric/ZoomVolumetricLightVolume.h"
#include "tests/render/support/EffectFixture.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

using ::testing::ElementsAre;

namespace {

// Drives the whole effect stack end to end on the fixture's headless device. One test builds the
// battle scene directly, switches effects on in the fixture's volume profile, then reads the
// recorded command lists and the pool counters over repeated frames; the other reaches the scene
// through the scene manager by name. Each test removes the scene it made, by destroying its
// objects or unloading it.
class BattleSceneTest : public EffectFixture {};

// T needs an Enable parameter besides the usual volume interface. Every override is switched on
// here, so a caller can set further values through the returned pointer without touching override
// flags.
template <class T> T* On(engine::VolumeProfile& p) {
    T* c = p.Add<T>();
    c->SetAllOverridesTo(true);
    c->Enable->SetValue(true);
    return c;
}

TEST_F(BattleSceneTest, EveryBattleEffectRunsInOrderAndSteadyFramesCreateNoTarget) {
    RegisterEffectFamilies();
    std::ifstream file(engine::Resources::Root() + "/RendererSettings.json");
    std::stringstream text;
    text << file.rdbuf();
    LoadSettings(text.str(), "RendererSettings.json");
    // The streamed message is evaluated only when the assertion fails, so front() is never called
    // on an empty error list.
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();

    BattleTestScene scene = BattleTestScene::Build();
    scene.DrawInto(160, 90, gl);
    On<ToneMappingVolume>(Profile())->Mask->SetValue(BattleTestScene::kRoleMask);
    On<CombatToneMappingVolume>(Profile())->Mask->SetValue(BattleTestScene::kRoleMask);
    On<ProjShadowVolume>(Profile())->ShadowMask->SetValue(BattleTestScene::kRoleMask);
    On<PlaneReflectionVolume>(Profile());
    On<MeshVolumetricLightVolume>(Profile());
    auto* zoom = On<ZoomVolumetricLightVolume>(Profile());
    zoom->focusPower->SetValue(0.5f);
    zoom->layerMask->SetValue(BattleTestScene::kRoleMask);

    const engine::CameraData camera = engine::CameraData::FromCamera(*scene.camera);
    const auto& frame = Render(camera);
    const std::vector<std::string> ours = {"DepthNormalsPass",        "HairPass",
                                           "ToneMappingPass",         "CombatToneMappingPass",
                                           "ProjShadowPass",          "PlaneReflectionPass",
                                           "MeshVolumetricLightPass", "ZoomVolumetricLightPass"};
    std::vector<std::string> lists;
    // Keeps the frame's order and drops lists of passes not named above. The part before the slash
    // is compared, so "HairPass/", whose list has an empty tag, still matches "HairPass".
    for (const std::string& l : PassLists(frame))
        if (std::find(ours.begin(), ours.end(), l.substr(0, l.find('/'))) != ours.end())
            lists.push_back(l);
    EXPECT_THAT(lists,
                ElementsAre("DepthNormalsPass/Render DepthNormals Prepass",
                            "DepthNormalsPass/Render DepthNormals Prepass", "HairPass/",
                            "ToneMappingPass/ToneMappingPass", "CombatToneMappingPass/CombatToneMappingPass",
                            "ProjShadowPass/Render Shadow Pass", "PlaneReflectionPass/PlaneReflectionPass",
                            "MeshVolumetricLightPass/MeshVolumetricLightRenderPass",
                            "ZoomVolumetricLightPass/ZoomVolumetricLightRenderPass"));
    // Besides the shadow target, only the screen grab and its clear (kept for later
    // draws) live to the end of the battle camera's frame.
    std::vector<std::string> kept = LeftToFrameEnd(frame);
    // These two names are taken out before the comparison, so the check below holds whether or not
    // they were present.
    std::erase_if(
        kept, [](const std::string& n) { return n == "GrabScreenTempRT" || n == "ClearGrabScreenTarget"; });
    EXPECT_THAT(kept, ElementsAre("shadowTempRT"));
    EXPECT_TRUE(Unreleased(frame).empty());

    // Warm-up: the pool may still create targets in these frames. The checks on the frame
    // reference are finished before Render is called again.
    for (int i = 0; i < 3; ++i) {
        Render(camera);
        gl.EndFrame();
    }
    // Created is compared as a running total: a single target newly made in each of the 30 frames
    // would end at created + 30.
    const int created = gl.Pool().Created();
    for (int i = 0; i < 30; ++i) {
        Render(camera);
        gl.EndFrame();
    }
    EXPECT_EQ(gl.Pool().Created(), created);
    // Read after the last EndFrame, so targets that live to the frame's end, such as
    // "shadowTempRT", must be back in the pool too.
    EXPECT_EQ(gl.Pool().InUse(), 0);
    EXPECT_EQ(engine::CommandBufferPool::InUse(), 0);

    // The only fatal assertion stands before the scene is built, so a failed expectation still
    // reaches this clean-up.
    for (engine::GameObject* go : scene.objects)
        engine::Object::DestroyImmediate(go);
}

TEST_F(BattleSceneTest, TheSceneLoadsByItsName) {
    RegisterEffectFamilies();
    RegisterEffectShowcases();
    // Additive: the fixture's global volume stays.
    engine::Scene* loaded = engine::SceneManager::LoadScene("BattleTest", engine::LoadSceneMode::Additive);
    engine::GameObject* camera = engine::GameObject::Find("CombatCamera");
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->GetComponent<engine::Camera>(), nullptr);
    EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("MeshVolumetricLight").size(), 2u);
    ASSERT_NE(engine::GameObject::Find("ProjShadowManager"), nullptr);
    EXPECT_NE(engine::GameObject::Find("ProjShadowManager")->GetComponent<ProjShadow>(), nullptr);
    engine::SceneManager::UnloadScene(loaded);
}

} // namespace
