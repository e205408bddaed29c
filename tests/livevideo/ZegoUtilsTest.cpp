// ZegoUtils over the local live-video service: the engine made once with the build's
// account, room login and the hand-over to hot-fix code, streams played onto a mesh and
// a raw-image element, the event lines, and the engine's destruction.
#include "livevideo/ZegoUtils.h"

#include "engine/core/Transform.h"
#include "engine/gfx/BuiltinShaders.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UITexture.h"
#include "tests/livevideo/LiveVideoFixture.h"

#include <gmock/gmock.h>

using CoolFramework::LiveStream;
using CoolFramework::LiveUser;
using CoolFramework::LocalLiveVideoService;
using CoolFramework::RawImageVideoSurface;
using CoolFramework::RendererVideoSurface;
using CoolFramework::ZegoUtils;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Checks what ZegoUtils logs, hands over and shows while the shared local service plays the part
// of the live-video SDK. A typical test prepares rooms in the service, calls CreateEngine and
// LoginRoom, runs two frames to connect, then pulls a stream onto an object and runs two more
// until it plays. ZegoUtils logs a call at once, while results arrive as callbacks during later
// frames, so tests note console.size() and compare the lines after it. Surfaces are held
// statically, which is why a second pull can end up on the first object.
class ZegoUtilsTest : public livevideo::testing::LiveVideoTest {
protected:
    // Must be the shared instance, because that is the one the base fixture resets and ZegoUtils
    // creates its engine in.
    LocalLiveVideoService& service = LocalLiveVideoService::Instance();

    // A plane with a mesh renderer and a material of its own.
    engine::GameObject* Plane(const char* name) {
        engine::GameObject* go = engine::GameObject::Create(name);
        auto shader = engine::Shader::Find("Unlit/Texture");
        // Falls back to the built-in source, so the tests also work when no shader of that name is
        // registered.
        if (!shader)
            shader = engine::Shader::Parse(engine::builtin::kUnlitTexture, "Unlit/Texture");
        // A new material for each plane, so a video texture set on one cannot appear on another;
        // the test with two objects depends on this.
        go->AddComponent<engine::MeshRenderer>()->SetMaterial(
            std::make_shared<engine::Material>(shader, name));
        return go;
    }
    // Room "r1" with Bob publishing "s-bob" and Carol publishing "s-carol"; logged in as Alice.
    void EnterRoom() {
        // The room is filled before the login, so its users and streams come with the connection
        // and two frames are enough to have everything delivered.
        service.AddUser("r1", {"bob", "Bob"});
        service.AddUser("r1", {"carol", "Carol"});
        service.AddStream("r1", {{"bob", "Bob"}, "s-bob", ""});
        service.AddStream("r1", {{"carol", "Carol"}, "s-carol", ""});
        ZegoUtils::CreateEngine();
        ZegoUtils::LoginRoom("alice", "Alice", "r1");
        Frames(2);
    }
    static std::shared_ptr<engine::Texture2D> MainTextureOf(engine::GameObject* go) {
        auto tex = go->GetComponent<engine::MeshRenderer>()->GetMaterial()->MainTexture();
        // Gives null both when the material has no main texture and when the texture is of another
        // type. The object itself must have a renderer and a material.
        return std::dynamic_pointer_cast<engine::Texture2D>(tex);
    }
};

TEST_F(ZegoUtilsTest, CreateEngineTwiceMakesOneEngineWithTheTestAccountAndNeverShowsTheSignature) {
    ZegoUtils::CreateEngine();
    ZegoUtils::CreateEngine();
    EXPECT_EQ(service.EnginesCreated(), 1);
    // The second call still logs its opening line, but the account line appears once because no
    // second engine is made.
    EXPECT_THAT(Lines(),
                ElementsAre("Zego:创建 即构引擎", "Zego:appID:7, isTestEnv:True", "Zego:创建 即构引擎"));
    const auto& profile = service.CurrentEngine()->Profile();
    EXPECT_EQ(profile.appID, 7u);
    EXPECT_EQ(profile.appSign, livevideo::testing::kSignTest);
    EXPECT_TRUE(profile.isTestEnv);
    EXPECT_EQ(profile.scenario, CoolFramework::LiveScenario::General);
    // Searches the captured engine log, not just the console lines, for the signature; a match in
    // any line fails the test.
    for (const auto& line : log->Texts())
        EXPECT_EQ(line.find(livevideo::testing::kSignTest), std::string::npos) << line;
}

TEST_F(ZegoUtilsTest, TheReleaseAccountIsUsedWhenTheTestFlagIsOff) {
    // Changed before CreateEngine, since the account is chosen when the engine is made.
    ZegoUtils::settings.isZegoTest = false;
    ZegoUtils::CreateEngine();
    EXPECT_TRUE(Shows("Zego:appID:9, isTestEnv:False"));
    EXPECT_EQ(service.CurrentEngine()->Profile().appSign, livevideo::testing::kSignRelease);
    EXPECT_FALSE(service.CurrentEngine()->Profile().isTestEnv);
    for (const auto& line : console)
        EXPECT_EQ(line.find(livevideo::testing::kSignRelease), std::string::npos) << line;
}

TEST_F(ZegoUtilsTest, LoginGoesThroughConnectingToConnectedWithTheRoomsUsersAndStreams) {
    playerType = 1;
    service.AddUser("r1", {"bob", "Bob"});
    service.AddStream("r1", {{"bob", "Bob"}, "s-bob", ""});
    ZegoUtils::CreateEngine();
    const size_t from = console.size();
    ZegoUtils::LoginRoom("alice", "Alice", "r1");
    // The login line is written inside the call; the state lines need frames.
    EXPECT_THAT(Lines(from), ElementsAre("Zego:登录房间 userID：alice，userName：Alice，roomID：r1"));
    // The first frame brings only Connecting. The hand-over belongs to Connected, which comes with
    // the second.
    Frames(1);
    EXPECT_THAT(hotFixCalls, IsEmpty()) << "connecting hands nothing over";
    Frames(1);
    // Starts one line after `from` to skip the login line already checked. The user and stream
    // lists follow Connected, each with a summary line and then a line for its entry.
    EXPECT_THAT(Lines(from + 1),
                ElementsAre("Zego:OnRoomStateUpdate--roomId:r1, state:Connecting, errorCode:0, extendedData:",
                            "Zego:OnRoomStateUpdate--roomId:r1, state:Connected, errorCode:0, extendedData:",
                            "Zego:OnRoomUserUpdate: roomId:r1, updateType:Add, userCount:1",
                            "Zego:OnRoomUserUpdate-用户信息:user_id:bob\n user_name:Bob",
                            "Zego:OnRoomStreamUpdate: roomId:r1, updateType:Add, extendedData:",
                            "Zego:OnRoomStreamUpdate-用户信息: user_id:bob user_name:Bob stream_id:s-bob"));
    EXPECT_THAT(hotFixCalls, ElementsAre("zegoZBLoginRoomHandler"));
    EXPECT_EQ(service.CurrentEngine()->ConnectedRooms(), std::set<std::string>{"r1"});

    // Changes in the room arrive as updates.
    const size_t later = console.size();
    service.AddUser("r1", {"dave", "Dave"});
    service.RemoveStream("r1", "s-bob");
    Frames(1);
    // The count is the room's total, not the size of the update: Bob and Dave make 2, though only
    // Dave is listed. Deleted streams are printed with the same details as added ones.
    EXPECT_THAT(Lines(later),
                ElementsAre("Zego:OnRoomUserUpdate: roomId:r1, updateType:Add, userCount:2",
                            "Zego:OnRoomUserUpdate-用户信息:user_id:dave\n user_name:Dave",
                            "Zego:OnRoomStreamUpdate: roomId:r1, updateType:Delete, extendedData:",
                            "Zego:OnRoomStreamUpdate-用户信息: user_id:bob user_name:Bob stream_id:s-bob"));
}

TEST_F(ZegoUtilsTest, TheConnectedRoomHandsOverByPlayerType) {
    const struct {
        int playerType;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {}}, {1, {"zegoZBLoginRoomHandler"}}, {2, {"zegoGZLoginRoomHandler"}}, {3, {}}, {-1, {}}};
    ZegoUtils::CreateEngine();
    for (const auto& c : cases) {
        hotFixCalls.clear();
        // Settings hold a callback that reads this member, so the new value takes effect without
        // making the engine again.
        playerType = c.playerType;
        ZegoUtils::LoginRoom("alice", "Alice", "r1");
        Frames(2);
        EXPECT_EQ(hotFixCalls, c.calls) << "PlayerType " << c.playerType;
        // Leaving the room and running a frame lets the next round log in to the same room and
        // connect afresh on the one engine.
        ZegoUtils::LogOutRoom("r1");
        Frames(1);
    }
}

TEST_F(ZegoUtilsTest, StatesOtherThanConnectedAndUnknownRoomsHandNothingOver) {
    playerType = 2;
    ZegoUtils::CreateEngine();
    ZegoUtils::LoginRoom("alice", "Alice", "r1");
    // The handler is called directly, with no frame run, so the service has not delivered any
    // state of its own yet. The player type is 2, so a hand-over would show up in hotFixCalls.
    ZegoUtils::OnRoomStateUpdate("r1", CoolFramework::LiveRoomState::Disconnected, 0, "");
    ZegoUtils::OnRoomStateUpdate("r1", CoolFramework::LiveRoomState::Connecting, 0, "");
    // This room was never logged in to, so even Connected must be ignored, with a log line as the
    // only trace.
    ZegoUtils::OnRoomStateUpdate("other", CoolFramework::LiveRoomState::Connected, 0, "");
    EXPECT_THAT(hotFixCalls, IsEmpty());
    EXPECT_TRUE(Shows("Zego:OnRoomStateUpdate--unknown roomId:other, ignored"));

    // A room that refuses the login reports Disconnected with its error and hands nothing over.
    service.SetRoomRejectsLogin("r2", true);
    // The login to r1 has not had a frame yet, so the empty list checked after these two frames
    // covers both rooms.
    ZegoUtils::LoginRoom("alice", "Alice", "r2");
    Frames(2);
    EXPECT_TRUE(Shows("Zego:OnRoomStateUpdate--roomId:r2, state:Disconnected, errorCode:1002033, "
                      "extendedData:{\"reason\":\"login rejected by the room\"}"));
    EXPECT_THAT(hotFixCalls, IsEmpty());
}

TEST_F(ZegoUtilsTest, ASignatureOfTheWrongFormFailsTheLoginThroughTheEvents) {
    playerType = 1;
    // Fifteen characters, not 64 hex digits. CreateEngine accepts it without complaint, and the
    // failure shows up later as a room state with an error code.
    ZegoUtils::settings.appSign_Test = "not-a-signature";
    ZegoUtils::CreateEngine();
    ZegoUtils::LoginRoom("alice", "Alice", "r1");
    Frames(2);
    EXPECT_TRUE(Shows("Zego:OnRoomStateUpdate--roomId:r1, state:Disconnected, errorCode:1001005, "
                      "extendedData:{\"reason\":\"invalid app sign\"}"));
    EXPECT_THAT(hotFixCalls, IsEmpty());
}

TEST_F(ZegoUtilsTest, PullingWithoutStreamIdObjectOrEngineStopsAfterTheLogLine) {
    engine::GameObject* plane = Plane("plane");
    ZegoUtils::CreateEngine();
    const struct {
        std::string stream;
        engine::GameObject* object;
    } cases[] = {{"", plane}, {"s-bob", nullptr}, {"", nullptr}};
    for (const auto& c : cases) {
        const size_t from = console.size();
        ZegoUtils::PullStream2Renderer(c.stream, c.object);
        ZegoUtils::PullStream2RawImage(c.stream, c.object);
        // Both calls log before they check their arguments, so two lines per case prove the calls
        // ran, and their being the only ones proves nothing further was reported.
        EXPECT_THAT(Lines(from), ElementsAre("Zego:拉流 (Renderer) streamId：" + c.stream,
                                             "Zego:拉流 (RawImage) streamId：" + c.stream));
    }
    EXPECT_EQ(plane->GetComponent<RendererVideoSurface>(), nullptr);
    EXPECT_EQ(plane->GetComponent<RawImageVideoSurface>(), nullptr);
    // The static surface must stay unset too; otherwise a failed pull would decide where later
    // streams are shown.
    EXPECT_FALSE(ZegoUtils::_rendererVideoSurface);

    // Reset takes the engine away while the stream id and object below are valid, so the missing
    // engine is the only reason to stop. The tap is installed again afterwards, in the same order
    // as in SetUp.
    ZegoUtils::Reset();
    ZegoUtils::consoleTap = [this](const std::string& line) { console.push_back(line); };
    ZegoUtils::PullStream2Renderer("s-bob", plane);
    EXPECT_EQ(plane->GetComponent<RendererVideoSurface>(), nullptr) << "no engine, no surface";
}

TEST_F(ZegoUtilsTest, APlayedStreamDrawsMovingFramesOntoTheMesh) {
    EnterRoom();
    engine::GameObject* plane = Plane("plane");
    const size_t from = console.size();
    ZegoUtils::PullStream2Renderer("s-bob", plane);
    // The first frame brings PlayRequesting; the second brings Playing together with the first
    // picture.
    Frames(2);
    EXPECT_THAT(
        Lines(from),
        ElementsAre(
            "Zego:拉流 (Renderer) streamId：s-bob",
            "Zego:OnPlayerStateUpdate: stream_id:s-bob, state:PlayRequesting, error_code:0, "
            "extended_data:",
            "Zego:OnPlayerStateUpdate: stream_id:s-bob, state:Playing, error_code:0, extended_data:"));
    auto* surface = plane->GetComponent<RendererVideoSurface>();
    ASSERT_NE(surface, nullptr);
    auto tex = MainTextureOf(plane);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex, surface->VideoTexture());
    EXPECT_EQ(tex->Width(), 160);
    EXPECT_EQ(tex->Height(), 90);
    // `auto` makes a copy here, which the test needs: the same texture object is updated in place,
    // so a reference would compare equal to itself.
    const auto first = tex->RawPixels();
    Frames(1);
    EXPECT_NE(tex->RawPixels(), first) << "the picture moves from frame to frame";
    // Three frames have run since the pull, but the first only requested the stream, so two
    // pictures were shown.
    EXPECT_EQ(surface->FramesShown(), 2u);

    // Stopping keeps the last picture and shows no new frames.
    ZegoUtils::StopPlaySteam("s-bob");
    EXPECT_EQ(console.back(), "Zego:停止拉流 streamId：s-bob");
    const auto stopped = tex->RawPixels();
    Frames(3);
    // The counter catches a repeated upload of the same picture, which comparing pixels alone
    // would miss.
    EXPECT_EQ(surface->FramesShown(), 2u);
    EXPECT_EQ(tex->RawPixels(), stopped);
}

TEST_F(ZegoUtilsTest, ASecondStreamOnAnotherObjectShowsOnTheFirstObjectsSurface) {
    EnterRoom();
    engine::GameObject* first = Plane("first");
    engine::GameObject* second = Plane("second");
    ZegoUtils::PullStream2Renderer("s-bob", first);
    Frames(2);
    // Copied before the second pull, because Carol's frames will land on this same object.
    const auto bobPicture = MainTextureOf(first)->RawPixels();
    ZegoUtils::PullStream2Renderer("s-carol", second);
    Frames(2);
    // The surface is made on first use and then kept, so the second object gets neither a
    // component nor a texture, and the first one's surface switches to the new stream id.
    EXPECT_EQ(second->GetComponent<RendererVideoSurface>(), nullptr);
    EXPECT_FALSE(MainTextureOf(second));
    auto* surface = first->GetComponent<RendererVideoSurface>();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->StreamID(), "s-carol");
    // The plate with the stream id differs from Bob's picture.
    const auto carolPicture = MainTextureOf(first)->RawPixels();
    const CoolFramework::TestPattern probe("s-carol");
    bool plateDiffers = false;
    for (int y = 0; y < 20 && !plateDiffers; ++y)
        for (int x = 0; x < 60 && !plateDiffers; ++x) {
            // Looks at the first 60 columns of the first 20 rows, one channel per pixel. The last
            // one checked, (59, 19), starts at (19 x 160 + 59) x 4 = byte 12,396.
            const size_t i = (static_cast<size_t>(y) * 160 + x) * 4;
            plateDiffers = carolPicture[i] != bobPicture[i];
        }
    EXPECT_TRUE(plateDiffers);
}

TEST_F(ZegoUtilsTest, TheRawImageSurfaceIsPlacedOnFirstUseAndFillsTheElement) {
    EnterRoom();
    engine::GameObject* parent = engine::GameObject::Create("parent");
    // An offset parent tells world placement from local: ending at the world origin means a local
    // position of (-5, -6, -7), whereas zeroing the local position would leave the image at (5, 6,
    // 7).
    parent->transform()->SetPosition({5, 6, 7});
    engine::GameObject* image = engine::GameObject::Create("image", parent->transform());
    image->transform()->SetLocalPosition({1, 2, 3});
    image->AddComponent<engine::UITexture>();
    ZegoUtils::PullStream2RawImage("s-bob", image);
    engine::Transform* t = image->transform();
    // Compared by angle, since the same rotation can be written as two opposite quaternions.
    EXPECT_LT(engine::Quaternion::Angle(t->LocalRotation(), engine::Quaternion::Euler(0, 0, -90)), 0.1f);
    const engine::Vector3 p = t->Position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // 128 by 72 is the same 16:9 shape as the 160 by 90 video frames.
    EXPECT_EQ(t->LocalScale(), (engine::Vector3{128, 1, 72}));
    Frames(2);
    auto shown = image->GetComponent<engine::UITexture>()->GetMainTexture();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, image->GetComponent<RawImageVideoSurface>()->VideoTexture());

    // Later streams reuse the surface and leave the node where it is.
    t->SetLocalScale({1, 1, 1});
    engine::GameObject* other = engine::GameObject::Create("other");
    other->AddComponent<engine::UITexture>();
    ZegoUtils::PullStream2RawImage("s-carol", other);
    // The scale was set to 1 by hand just before, so finding it unchanged proves the placement
    // step did not run a second time. The other object is not placed either.
    EXPECT_EQ(t->LocalScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(other->transform()->LocalScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(image->GetComponent<RawImageVideoSurface>()->StreamID(), "s-carol");
}

TEST_F(ZegoUtilsTest, PlayerEventsAreLoggedWithTheirNames) {
    EnterRoom();
    // The two rates differ, so swapped values would show in the line, and 24.5 and 30 also check
    // that fractions are kept while whole numbers get no decimals.
    service.SetQuality("s-bob", {24.5, 30, CoolFramework::LiveStreamQualityLevel::Good});
    // An interval of 3 lets a single quality line fall within the two frames compared below.
    service.SetQualityInterval(3);
    ZegoUtils::PullStream2Renderer("s-bob", Plane("plane"));
    Frames(2);
    const size_t from = console.size();
    service.InjectMediaEvent("s-bob", CoolFramework::LivePlayerMediaEvent::VideoBreakOccur);
    Frames(2);
    EXPECT_THAT(Lines(from),
                ElementsAre("Zego:OnPlayerMediaEvent: stream_id:s-bob, "
                            "zego_player_media_event:VideoBreakOccur",
                            "Zego:OnPlayerQualityUpdate: stream_id:s-bob, zego_stream_quality:Good, "
                            "audio_render_fps:24.5, video_recv_fps:30"));

    // A stream no room publishes fails to play.
    ZegoUtils::PullStream2Renderer("s-nobody", nullptr);
    // The pull before this one has no object and stops after its log line, so this is the one that
    // reaches the engine and fails there.
    ZegoUtils::PullStream2Renderer("s-nobody", Plane("p2"));
    Frames(2);
    EXPECT_TRUE(Shows("Zego:OnPlayerStateUpdate: stream_id:s-nobody, state:NoPlay, error_code:1004025, "
                      "extended_data:"));
    // The failed stream is gone from the playing set, while s-bob goes on: pulling another stream
    // onto the surface does not stop the earlier one.
    EXPECT_EQ(service.CurrentEngine()->PlayingStreams(), std::set<std::string>{"s-bob"});
}

TEST_F(ZegoUtilsTest, RoomAndStreamCallsWithoutAnEngineOnlyLog) {
    ZegoUtils::LoginRoom("alice", "Alice", "r1");
    ZegoUtils::LogOutRoom("r1");
    ZegoUtils::StopPlaySteam("s-bob");
    Frames(3);
    EXPECT_THAT(Lines(), ElementsAre("Zego:登录房间 userID：alice，userName：Alice，roomID：r1",
                                     "Zego:退出房间", "Zego:停止拉流 streamId：s-bob"));
    // None of these calls makes an engine on demand; CreateEngine has to come first.
    EXPECT_EQ(service.EnginesCreated(), 0);
}

TEST_F(ZegoUtilsTest, DestroyEngineIsConfirmedInTheEngineLogAndEndsPlayback) {
    EnterRoom();
    engine::GameObject* plane = Plane("plane");
    ZegoUtils::PullStream2Renderer("s-bob", plane);
    Frames(2);
    ZegoUtils::DestroyEngine();
    EXPECT_EQ(console.back(), "Zego:销毁 即构引擎");
    // The confirmation goes to the engine log, not the console, and must not be there until a
    // frame has run.
    EXPECT_FALSE(log->Contains("destroy Zego engine callback success")) << "confirmed later, by the SDK";
    Frames(1);
    EXPECT_EQ(log->Count("destroy Zego engine callback success"), 1u);
    // The surface component outlives the engine. Its counter is read after the destruction and
    // must not move during the next frames.
    const uint64_t shown = plane->GetComponent<RendererVideoSurface>()->FramesShown();
    Frames(2);
    EXPECT_EQ(plane->GetComponent<RendererVideoSurface>()->FramesShown(), shown);
    EXPECT_EQ(ZegoUtils::engine, nullptr);
}

TEST_F(ZegoUtilsTest, WithoutAConsoleNothingIsWritten) {
    // The tap receives only lines that reach the on-screen console, so with the console gone it
    // stays empty. The engine is still created, which shows that logging is not a condition for
    // the calls to work.
    engine::Object::DestroyImmediate(consoleObject);
    ZegoUtils::CreateEngine();
    ZegoUtils::LoginRoom("alice", "Alice", "r1");
    Frames(2);
    EXPECT_THAT(console, IsEmpty());
    EXPECT_EQ(service.EnginesCreated(), 1);
}

} // namespace
