// LocalLiveVideoService: the live-video SDK of desktop builds, demos and tests. It plays
// the part of the cloud service inside the process: rooms with their remote users and
// published streams are scripted through this class, an engine made by CreateEngine logs
// into them and plays their streams, and every answer comes back through the engine's
// event handlers one frame or more later, as the service's would.
//
//   auto& service = LocalLiveVideoService::Instance();
//   service.AddUser("room1", {"u2", "Bob"});
//   service.AddStream("room1", {{"u2", "Bob"}, "stream-bob"});
//   // ZegoUtils::LoginRoom(...) -> Connecting, then Connected with the user and stream lists
//   // ZegoUtils::PullStream2Renderer("stream-bob", plane) -> PlayRequesting, Playing, frames
//
// Timing is counted in pumps. Each frame of the running frame loop pumps once (a hidden
// object's Update does it); tests without the object may call Pump() themselves.
// Per pump: the events that are due are delivered, then every playing stream produces a
// new test-pattern frame (TestPattern) with its stream id drawn on it.
//
// Error codes it reports: kErrorInvalidAppSign for an engine whose signature is not 64
// hexadecimal characters (room logins and plays fail), kErrorStreamNotFound for a stream
// that no room of the engine publishes (or that is withdrawn while playing),
// kErrorRoomLoginRejected for a room scripted to refuse logins.
#pragma once

#include "livevideo/LiveVideoSdk.h"
#include "livevideo/LocalLiveVideoEngine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace CoolFramework {

class LocalLiveVideoService : public LiveVideoSdk {
public:
    static constexpr int kErrorInvalidAppSign = 1001005;
    static constexpr int kErrorRoomLoginRejected = 1002033;
    static constexpr int kErrorStreamNotFound = 1004025;

    // The process's service (what LiveVideoSdk::Current gives when nothing else is installed).
    static LocalLiveVideoService& Instance();

    LocalLiveVideoService();
    ~LocalLiveVideoService() override;

    // LiveVideoSdk.
    std::shared_ptr<LiveVideoEngine> CreateEngine(const LiveEngineProfile& profile) override;
    void DestroyEngine(std::function<void()> onDestroyed) override;

    // Scripting the cloud side. Changes reach engines logged into the room as user and
    // stream updates at the next pump.
    void AddUser(const std::string& roomID, const LiveUser& user);
    void RemoveUser(const std::string& roomID, const std::string& userID);
    void AddStream(const std::string& roomID, const LiveStream& stream);
    void RemoveStream(const std::string& roomID, const std::string& streamID);
    // Logins into the room fail with kErrorRoomLoginRejected while set.
    void SetRoomRejectsLogin(const std::string& roomID, bool rejects);
    // The quality a playing stream reports, and every how many pumps it reports it.
    void SetQuality(const std::string& streamID, const LivePlayQuality& quality);
    void SetQualityInterval(int pumps);
    // A media event for a playing stream, delivered at the next pump (ignored otherwise).
    void InjectMediaEvent(const std::string& streamID, LivePlayerMediaEvent event);
    // Size of the frames streams produce (default 160 x 90).
    void SetVideoSize(int width, int height);
    // Back to no rooms and no engine (tests).
    void Reset();

    // Scripts rooms from a JSON file, for demos and desktop runs (the process's service
    // reads $KESTREL_LIVE_ROOMS when it is first used):
    //   {"videoWidth": 320, "videoHeight": 180, "qualityInterval": 60,
    //    "rooms": {"room1": {"rejectsLogin": false,
    //                        "users": [{"userID": "u2", "userName": "Bob"}],
    //                        "streams": [{"userID": "u2", "userName": "Bob", "streamID": "s-bob"}]}}}
    // Everything is checked before anything is applied: a missing file changes nothing
    // and returns true; a malformed one is logged with what is wrong, changes nothing and
    // returns false.
    bool LoadScript(const std::string& path);
    bool ApplyScript(const std::string& jsonText, const std::string& origin);

    // Delivers due events and produces one frame per playing stream.
    void Pump();

    // Observations for tests and the demo.
    int EnginesCreated() const { return m_enginesCreated; }
    std::shared_ptr<LocalLiveVideoEngine> CurrentEngine() const { return m_engine; }
    std::vector<LiveUser> Users(const std::string& roomID) const;
    std::vector<LiveStream> Streams(const std::string& roomID) const;

private:
    friend class LocalLiveVideoEngine;
    struct Room {
        std::vector<LiveUser> users;
        std::vector<LiveStream> streams;
        bool rejectsLogin = false;
    };
    // The room publishing the stream, or nullptr.
    const Room* FindStreamRoom(const std::string& streamID, const std::string** roomID = nullptr) const;
    void EnsurePump();
    void Schedule(int pumpsAhead, std::function<void()> event);
    // Tell the current engine, at the next pump, about a user or stream of a room it is
    // connected to (a withdrawn stream also stops playing).
    void ScheduleUserUpdate(const std::string& roomID, LiveUpdateType type, const LiveUser& user);
    void ScheduleStreamUpdate(const std::string& roomID, LiveUpdateType type, const LiveStream& stream);

    std::map<std::string, Room> m_rooms;
    std::map<std::string, LivePlayQuality> m_quality;
    int m_qualityInterval = 30;
    int m_videoWidth = 160, m_videoHeight = 90;
    std::shared_ptr<LocalLiveVideoEngine> m_engine;
    int m_enginesCreated = 0;
    uint64_t m_pumps = 0;
    struct Pending {
        uint64_t due;
        std::function<void()> event;
    };
    std::deque<Pending> m_pending;
    struct PumpObject;
    std::unique_ptr<PumpObject> m_pumpObject;
};

} // namespace CoolFramework
