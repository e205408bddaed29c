// Main's quit notification destroys the live-video engine.
#include "launcher/Main.h"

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

} // namespace
