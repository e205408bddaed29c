// The local live-video service on its own: engine lifetime, event order of a login and a
// play, scripted rooms, withdrawn streams and the test-pattern frames.
#include "livevideo/LocalLiveVideoService.h"

#include "tests/livevideo/LiveVideoFixture.h"

#include <gmock/gmock.h>

using namespace CoolFramework;
using ::testing::ElementsAre;

namespace {

// Drives a service instance that only the test pumps, so the number of Pump calls decides exactly
// which events have arrived. Engine attaches handlers that turn callbacks into short strings in
// `events`, and the tests compare that list in order, clearing it between phases. Calls such as
// LoginRoom only queue work; a login or a play needs two pumps to complete. Two further suites
// stand apart from the fixture: one renders test patterns directly, the other feeds JSON scripts
// to a service of its own.
class LocalLiveVideoServiceTest : public livevideo::testing::LiveVideoTest {
protected:
    LocalLiveVideoService service; // a service of its own, pumped by hand
    std::vector<std::string> events;

    // The handlers capture this fixture and append to `events`, so the order in the vector is the
    // order of the callbacks across rooms and players. Quality updates have no handler here; a
    // test that wants them sets its own.
    std::shared_ptr<LiveVideoEngine> Engine(const std::string& sign = livevideo::testing::kSignTest) {
        auto e = service.CreateEngine({1, sign, true, LiveScenario::General});
        e->onRoomStateUpdate = [this](const std::string& r, LiveRoomState s, int err, const std::string&) {
            events.push_back("room " + r + " " + Name(s) + " " + std::to_string(err));
        };
        e->onRoomUserUpdate = [this](const std::string& r, LiveUpdateType t, const std::vector<LiveUser>& u,
                                     uint32_t n) {
            // Writes the users in this update, then the count reported with it: "1/1" is one user
            // added and a count of one.
            events.push_back("users " + r + " " + Name(t) + " " + std::to_string(u.size()) + "/" +
                             std::to_string(n));
        };
        e->onRoomStreamUpdate = [this](const std::string& r, LiveUpdateType t,
                                       const std::vector<LiveStream>& s, const std::string&) {
            events.push_back("streams " + r + " " + Name(t) + " " + std::to_string(s.size()));
        };
        e->onPlayerStateUpdate = [this](const std::string& s, LivePlayerState st, int err,
                                        const std::string&) {
            events.push_back("player " + s + " " + Name(st) + " " + std::to_string(err));
        };
        return e;
    }
    void Pumps(int n) {
        for (int i = 0; i < n; ++i)
            service.Pump();
    }
};

// Pins the full sequence: two pumps bring Connecting, Connected and then the room's users and
// streams; two more bring PlayRequesting and Playing.
TEST_F(LocalLiveVideoServiceTest, LoginThenPlayArriveInTheServicesOrder) {
    service.AddUser("r1", {"bob", "Bob"});
    service.AddStream("r1", {{"bob", "Bob"}, "s1", ""});
    auto e = Engine();
    e->LoginRoom("r1", {"alice", "Alice"});
    EXPECT_TRUE(events.empty()) << "nothing arrives inside the call";
    Pumps(2);
    e->StartPlayingStream("s1");
    // The pointer stays null until the play has started, so callers must check it before reading a
    // frame.
    EXPECT_EQ(e->LatestFrame("s1"), nullptr);
    Pumps(2);
    EXPECT_THAT(events, ElementsAre("room r1 Connecting 0", "room r1 Connected 0", "users r1 Add 1/1",
                                    "streams r1 Add 1", "player s1 PlayRequesting 0", "player s1 Playing 0"));
    const LiveVideoFrame* frame = e->LatestFrame("s1");
    ASSERT_NE(frame, nullptr);
    // The first frame, numbered 0, is already there once Playing has been reported; each further
    // pump here adds one, so the next is 1.
    EXPECT_EQ(frame->sequence, 0u);
    Pumps(1);
    EXPECT_EQ(e->LatestFrame("s1")->sequence, 1u);
}

TEST_F(LocalLiveVideoServiceTest, AWithdrawnStreamStopsItsPlayerAndALogoutDropsALateConnect) {
    service.AddStream("r1", {{"bob", "Bob"}, "s1", ""});
    auto e = Engine();
    e->LoginRoom("r1", {"alice", "Alice"});
    Pumps(2);
    e->StartPlayingStream("s1");
    Pumps(2);
    events.clear();
    // The room reports the deletion first, then the player fails with an error code, and its last
    // frame is dropped as well.
    service.RemoveStream("r1", "s1");
    Pumps(1);
    EXPECT_THAT(events, ElementsAre("streams r1 Delete 1", "player s1 NoPlay 1004025"));
    EXPECT_EQ(e->LatestFrame("s1"), nullptr);

    events.clear();
    e->LoginRoom("r2", {"alice", "Alice"});
    // Logging out before any pump cancels the queued login: neither Connecting nor Connected is
    // reported, and a late connect cannot follow the Disconnected.
    e->LogoutRoom("r2");
    Pumps(3);
    EXPECT_THAT(events, ElementsAre("room r2 Disconnected 0")) << "no Connected after the logout";
}

TEST_F(LocalLiveVideoServiceTest, AnInvalidSignatureFailsLoginsAndPlays) {
    // Empty, one character short, one too long, and the right length with a last character that is
    // not a hex digit.
    const std::string bad[] = {"", std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g"};
    for (const auto& sign : bad) {
        events.clear();
        auto e = Engine(sign);
        e->LoginRoom("r1", {"alice", "Alice"});
        e->StartPlayingStream("s1");
        Pumps(2);
        // A bad signature does not fail inside the calls. Both requests are announced first, and
        // only then do the login and the play fail with the same code.
        EXPECT_THAT(events, ElementsAre("room r1 Connecting 0", "player s1 PlayRequesting 0",
                                        "room r1 Disconnected 1001005", "player s1 NoPlay 1001005"))
            << "sign of " << sign.size() << " characters";
    }
}

TEST_F(LocalLiveVideoServiceTest, DestroyConfirmsLaterAndTheOldEngineGoesQuiet) {
    service.AddStream("r1", {{"bob", "Bob"}, "s1", ""});
    auto e = Engine();
    e->LoginRoom("r1", {"alice", "Alice"});
    Pumps(2);
    bool confirmed = false;
    // The callback must wait for a pump; the check on the next line would fail if it ran inside
    // the call.
    service.DestroyEngine([&] { confirmed = true; });
    EXPECT_FALSE(confirmed);
    events.clear();
    // The test still holds the destroyed engine, so calling it must do no harm and must raise no
    // events, even when the room changes afterwards.
    e->StartPlayingStream("s1");
    service.AddUser("r1", {"bob", "Bob"});
    Pumps(2);
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(events.empty());
    bool again = false;
    service.DestroyEngine([&] { again = true; });
    EXPECT_TRUE(again) << "nothing to destroy confirms at once";
}

TEST_F(LocalLiveVideoServiceTest, HandlersMayStopStreamsAndDropTheEngineWhileFramesAreMade) {
    service.AddStream("r1", {{"bob", "Bob"}, "s1", ""});
    service.AddStream("r1", {{"ann", "Ann"}, "s2", ""});
    // Reports quality as often as possible, so the handler runs while the service is still going
    // through its players.
    service.SetQualityInterval(1);
    auto e = Engine();
    e->LoginRoom("r1", {"alice", "Alice"});
    Pumps(2);
    e->StartPlayingStream("s1");
    e->StartPlayingStream("s2");
    int qualities = 0;
    e->onPlayerQualityUpdate = [&](const std::string&, const LivePlayQuality&) {
        ++qualities;
        // Stops the stream being reported and also the one not yet reached. The count of 1 below
        // proves that the second player gets no update after it was stopped.
        e->StopPlayingStream("s1");
        e->StopPlayingStream("s2");
    };
    Pumps(2);
    EXPECT_EQ(qualities, 1) << "the second player was stopped by the first one's handler";
    EXPECT_TRUE(std::static_pointer_cast<LocalLiveVideoEngine>(e)->PlayingStreams().empty());

    e->StartPlayingStream("s1");
    e->onPlayerQualityUpdate = [&](const std::string&, const LivePlayQuality&) { service.Reset(); };
    // With the test's own reference gone, the Reset inside the handler lets go of the engine in
    // the middle of a pump, so the service must cope with losing it there.
    e.reset();
    Pumps(3);
    EXPECT_EQ(service.CurrentEngine(), nullptr);
}

TEST(TestPatternTest, FramesMoveAndCarryTheirStreamId) {
    TestPattern a("stream-a"), b("stream-b");
    std::vector<uint8_t> a0, a1, b0;
    a.Render(160, 90, 0, a0);
    a.Render(160, 90, 1, a1);
    b.Render(160, 90, 0, b0);
    // Four bytes per pixel: 160 x 90 x 4 = 57,600 bytes.
    ASSERT_EQ(a0.size(), 160u * 90 * 4);
    EXPECT_NE(a0, a1);
    // The plate holds dark text pixels, and different ids give different plates.
    const auto plate = a.PlateRect();
    ASSERT_GT(plate.width, 20);
    int ink = 0;
    bool differs = false;
    for (int y = plate.y; y < plate.y + plate.height; ++y)
        for (int x = plate.x; x < plate.x + plate.width; ++x) {
            // Rows are tightly packed, so pixel (3, 2) starts at (2 x 160 + 3) x 4 = byte 1292.
            // Only its first channel is read.
            const size_t i = (static_cast<size_t>(y) * 160 + x) * 4;
            ink += a0[i] < 128;
            differs |= a0[i] != b0[i];
        }
    EXPECT_GT(ink, 20);
    EXPECT_TRUE(differs);
}

} // namespace

namespace {

TEST(LocalLiveVideoServiceScriptTest, AScriptSetsRoomsAndABadOneChangesNothing) {
    // The bad scripts below log errors on purpose. The switch is global, so it is turned back on
    // at the end of the test.
    engine::Log::SetStderrEnabled(false);
    auto log = engine::LogCapture::Install();
    LocalLiveVideoService service;
    ASSERT_TRUE(service.ApplyScript(R"({"videoWidth":32,"videoHeight":18,"rooms":{
        "r1":{"users":[{"userID":"u2","userName":"Bob"}],
              "streams":[{"userID":"u2","userName":"Bob","streamID":"s-bob"}]},
        "r2":{"rejectsLogin":true}}})",
                                    "rooms.json"));
    EXPECT_EQ(service.Users("r1"), (std::vector<LiveUser>{{"u2", "Bob"}}));
    EXPECT_EQ(service.Streams("r1"), (std::vector<LiveStream>{{{"u2", "Bob"}, "s-bob", ""}}));

    // The prefix is 9 bytes and its object is level 1, so 255 brackets reach level 256. The 256th
    // bracket is one too deep and sits at byte 9 + 256 = 265, as the expected error says.
    const std::string deep = R"({"rooms":)" + std::string(10'000, '[');
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"{", "live rooms bad.json: not JSON (parse error at byte 2); nothing changed"},
        {deep.c_str(),
         "live rooms bad.json: not JSON (nested deeper than 256 levels at byte 265); nothing changed"},
        {"[]", "live rooms bad.json: expected a JSON object; nothing changed"},
        {R"({"videoWidth":0})",
         "live rooms bad.json: videoWidth must be an integer from 1 to 4096; nothing changed"},
        {R"({"rooms":[]})", "live rooms bad.json: rooms must be an object of rooms by id; nothing changed"},
        {R"({"rooms":{"r1":{"users":[{"userName":"X"}]}}})",
         "live rooms bad.json: rooms.r1.users[0] has no userID; nothing changed"},
        {R"({"rooms":{"r3":{"users":[{"userID":"u9"}]},"r1":{"streams":[{"streamID":7}]}}})",
         "live rooms bad.json: rooms.r1.streams[0].streamID must be a string; nothing changed"},
        {R"({"rooms":{"r1":{"rejectsLogin":"yes"}}})",
         "live rooms bad.json: rooms.r1.rejectsLogin must be true or false; nothing changed"},
    };
    for (const auto& c : bad) {
        // Cleared for each case so that the comparison proves exactly one line was logged for this
        // script.
        log->Clear();
        EXPECT_FALSE(service.ApplyScript(c.text, "bad.json")) << c.text;
        EXPECT_EQ(log->Texts(), std::vector<std::string>{c.error});
        // r1 still has the user from the good script, and the valid r3 that precedes a faulty r1
        // in one case must not be kept either.
        EXPECT_EQ(service.Users("r1").size(), 1u) << c.text;
        EXPECT_TRUE(service.Users("r3").empty()) << "nothing of a bad script is applied: " << c.text;
    }
    // A path with no script counts as success, not as an error.
    EXPECT_TRUE(service.LoadScript("/nonexistent/rooms.json"));

    // The scripted size is the frames' size.
    engine::Engine loop({.clock = std::make_shared<engine::ManualClock>()});
    auto e = service.CreateEngine({1, std::string(64, 'f'), false, LiveScenario::General});
    e->LoginRoom("r1", {"me", "Me"});
    service.Pump();
    service.Pump();
    e->StartPlayingStream("s-bob");
    service.Pump();
    service.Pump();
    ASSERT_NE(e->LatestFrame("s-bob"), nullptr);
    EXPECT_EQ(e->LatestFrame("s-bob")->width, 32);
    EXPECT_EQ(e->LatestFrame("s-bob")->height, 18);
    log->Uninstall();
    engine::Log::SetStderrEnabled(true);
}

} // namespace
