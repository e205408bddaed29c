// Main's quit notification destroys the live-video engine; once bound, Main has handed
// live video the build's account and the player's live-room role.
#include "launcher/Main.h"
#include "launcher/update/DataManager.h"

#include "tests/livevideo/LiveVideoFixture.h"

namespace {

class MainLiveVideoTest : public livevideo::testing::LiveVideoTest {};

TEST_F(MainLiveVideoTest, QuittingDestroysTheLiveVideoEngine) {
    engine::GameObject* go = engine::GameObject::Create("Main");
    Main* main = go->AddComponent<Main>();
    main->SetEnabled(false); // the launcher sequence stays out of this test
    CoolFramework::ZegoUtils::CreateEngine();
    auto engine = CoolFramework::LocalLiveVideoService::Instance().CurrentEngine();
    ASSERT_TRUE(engine);
    main->OnApplicationQuit();
    EXPECT_EQ(console.back(), "Zego:销毁 即构引擎");
    EXPECT_TRUE(engine->Destroyed());
    EXPECT_EQ(CoolFramework::ZegoUtils::engine, nullptr);
    Frames(1);
    EXPECT_EQ(log->Count("destroy Zego engine callback success"), 1u);
}

TEST_F(MainLiveVideoTest, BindingHandsDownTheAccountAndTheRoleAsHotFixCodeSetsIt) {
    DataManager::ResetToDefaults();
    DataManager::IsZegoTest = false;
    DataManager::appId_Release = 31;
    DataManager::appSign_Release = livevideo::testing::kSignRelease;
    CoolFramework::ZegoUtils::settings = {};
    auto* root = engine::GameObject::Create("Main");
    root->SetActive(false);
    Main* main = root->AddComponent<Main>();
    main->BindToSubsystems();

    CoolFramework::ZegoUtils::CreateEngine();
    EXPECT_TRUE(Shows("Zego:appID:31, isTestEnv:False"));
    EXPECT_EQ(CoolFramework::LocalLiveVideoService::Instance().CurrentEngine()->Profile().appSign,
              livevideo::testing::kSignRelease);
    CoolFramework::ZegoUtils::LoginRoom("alice", "Alice", "r1");
    DataManager::PlayerType = 2; // after the handing down, as hot-fix code sets it
    Frames(2);
    EXPECT_EQ(hotFixCalls, std::vector<std::string>{"zegoGZLoginRoomHandler"});

    DataManager::ResetToDefaults();
    DataManager::ResetLiveData();
    engine::Object::DestroyImmediate(root);
}

} // namespace
