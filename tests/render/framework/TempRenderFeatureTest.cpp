/*
 * Runs frames through a pipeline holding the template feature and counts the command lists its
 * pass hands over for each camera. The switch starts in a volume profile, is blended into the
 * stack's component, and that component decides whether the pass runs. One test changes the
 * profile between frames and another replaces the parameter on the blended component itself. The
 * fixture registers the types before it adds the feature, and resets the process-wide volume stack
 * around each test. A separate test checks record defaults and creation of components by name.
 */
#include "render/framework/TempRenderFeature.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/Volume.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/ChineseInkProperties.h"
#include "render/framework/FilterSettings.h"
#include "render/framework/PostEffectProperties.h"
#include "render/framework/RenderFrameworkTypes.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class TempEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        RegisterCoreComponents();
        RegisterRenderFrameworkTypes();
        // The manual clock keeps real time out of the frames.
        m_engine = std::make_unique<Engine>(EngineConfig{.clock = std::make_shared<ManualClock>()});
        VolumeManager::Instance().ResetStack();
        // With scene drawing off, the frames are left to the passes of the added features.
        pipeline.renderer.drawSceneObjects = false;
        feature = pipeline.renderer.AddFeature<TempRenderFeature>();
    }
    void TearDown() override {
        // The engine goes before the stack is reset, so the volumes created by a test are not
        // around to be blended into the fresh stack.
        m_engine.reset();
        VolumeManager::Instance().ResetStack();
        Log::SetStderrEnabled(true);
    }

    // A global volume that switches the template effect.
    TempVolume* AddVolume(bool enable) {
        auto* volume = GameObject::Create("Global Volume")->AddComponent<Volume>();
        volume->profile = std::make_shared<VolumeProfile>();
        auto* c = volume->profile->Add<TempVolume>();
        c->Enable->SetValue(enable);
        return c;
    }

    // Lists handed over by the template pass, per camera of the last frame.
    std::vector<size_t> TempListsPerCamera() const {
        std::vector<size_t> out;
        for (const auto& camera : pipeline.LastFrame().cameras) {
            size_t n = 0;
            for (const auto& list : camera.lists)
                if (list.origin == "TempRenderPass" && list.tag == "TempRenderPass") {
                    EXPECT_TRUE(list.commands.empty());
                    ++n;
                }
            out.push_back(n);
        }
        return out;
    }

    std::unique_ptr<Engine> m_engine;
    RenderPipeline pipeline;
    TempRenderFeature* feature = nullptr;
    // The unnamed camera is included to show that the effect does not depend on a camera's name.
    const std::vector<CameraData> cameras{CameraData::Make("CombatCamera", 1334, 750),
                                          CameraData::Make("obj_mapCamera", 1334, 750),
                                          CameraData::Make("", 64, 64)};
};

TEST_F(TempEffectTest, RunsOnEveryCameraWhileEnableIsOnAndLeavesTheNextFrameWhenOff) {
    ASSERT_NE(feature->_tempVolume, nullptr);
    ASSERT_NE(feature->_tempRenderPass, nullptr);
    pipeline.RenderFrame(cameras);
    EXPECT_EQ(TempListsPerCamera(), (std::vector<size_t>{0, 0, 0}));

    TempVolume* profileComponent = AddVolume(true);
    pipeline.RenderFrame(cameras);
    EXPECT_EQ(TempListsPerCamera(), (std::vector<size_t>{1, 1, 1}));

    // The volume stays in place and only its value changes; the next frame blends again and drops
    // the pass.
    profileComponent->Enable->SetValue(false);
    pipeline.RenderFrame(cameras);
    EXPECT_EQ(TempListsPerCamera(), (std::vector<size_t>{0, 0, 0}));
    for (const auto& camera : pipeline.LastFrame().cameras)
        EXPECT_TRUE(LiveTemporaries(camera).empty());
    EXPECT_EQ(CommandBufferPool::InUse(), 0);
}

TEST_F(TempEffectTest, GameCodeCanSwitchTheBlendedComponentDirectly) {
    // A replacement parameter on the stack's component survives blending.
    feature->_tempVolume->Enable = std::make_shared<BoolParameter>(true);
    pipeline.RenderFrame(cameras);
    EXPECT_EQ(TempListsPerCamera(), (std::vector<size_t>{1, 1, 1}));
    EXPECT_EQ(feature->_tempRenderPass->renderPassEvent, feature->evt);
    EXPECT_FALSE(feature->_tempVolume->IsTileCompatible());
}

TEST(RenderFrameworkRecords, DefaultsAndSceneComponentsLoadByName) {
    const FilterSettings filter;
    EXPECT_EQ(filter.renderQueueType, RenderQueueType::Opaque);
    EXPECT_EQ(filter.layerMask, -1);
    EXPECT_EQ(filter.renderingLayerMask, 32u);
    EXPECT_EQ(filter.QueueRange(), RenderQueueRange::opaque());
    EXPECT_EQ(PostEffectProperties{}._mat, nullptr);
    const ChineseInkProperties ink;
    EXPECT_EQ(ink._snnMat, nullptr);
    EXPECT_EQ(ink._edgeDetectingMat, nullptr);
    EXPECT_EQ(ink._fastSurfaceBlurMat, nullptr);

    // Registering twice is deliberate: a repeated call must leave the types usable, because each
    // fixture calls it again in the same process.
    RegisterRenderFrameworkTypes();
    RegisterRenderFrameworkTypes();
    for (const char* name : {"TestAddLight", "MapFinalPostPass", "RainScreenRenderFeature"})
        EXPECT_NE(ComponentRegistry::Create(name), nullptr) << name;
    EXPECT_NE(VolumeComponentRegistry::Find("TempVolume"), nullptr);
}

} // namespace
