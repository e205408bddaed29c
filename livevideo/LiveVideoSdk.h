// LiveVideoSdk: the small interface the host keeps between itself and the real-time
// audio/video cloud SDK. ZegoUtils talks only to this; which implementation sits behind
// it (the local service of LocalLiveVideoService, a vendor SDK on a phone) is chosen by
// LiveVideoSdk::Install.
//
//   auto engine = LiveVideoSdk::Current().CreateEngine({appId, appSign, isTest, Scenario::General});
//   engine->onRoomStateUpdate = [](const std::string& room, LiveRoomState s, int err, const std::string& ext)
//   {}; engine->LoginRoom("room1", {"u1", "Alice"}); engine->StartPlayingStream("s1");      // frames reach
//   surfaces through LatestFrame
//
// Events are delivered on the main thread, between frames, like the SDK's own callbacks.
// A handler left empty drops its events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CoolFramework {

enum class LiveScenario { General, Communication, Live };
enum class LiveRoomState { Disconnected, Connecting, Connected };
enum class LiveUpdateType { Add, Delete };
enum class LivePlayerState { NoPlay, PlayRequesting, Playing };
enum class LivePlayerMediaEvent { AudioBreakOccur, AudioBreakResume, VideoBreakOccur, VideoBreakResume };
enum class LiveStreamQualityLevel { Excellent, Good, Medium, Bad, Die, Unknown };

// The enumerators' names as the SDK prints them ("Connected", "PlayRequesting", ...).
const char* Name(LiveScenario v);
const char* Name(LiveRoomState v);
const char* Name(LiveUpdateType v);
const char* Name(LivePlayerState v);
const char* Name(LivePlayerMediaEvent v);
const char* Name(LiveStreamQualityLevel v);

struct LiveUser {
    std::string userID;
    std::string userName;
    bool operator==(const LiveUser&) const = default;
};

struct LiveStream {
    LiveUser user;
    std::string streamID;
    std::string extraInfo;
    bool operator==(const LiveStream&) const = default;
};

struct LivePlayQuality {
    double audioRenderFPS = 0;
    double videoRecvFPS = 0;
    LiveStreamQualityLevel level = LiveStreamQualityLevel::Unknown;
};

struct LiveEngineProfile {
    uint32_t appID = 0;
    std::string appSign; // secret: never logged
    bool isTestEnv = false;
    LiveScenario scenario = LiveScenario::General;
};

// One decoded video frame: RGBA8, top row first.
struct LiveVideoFrame {
    int width = 0;
    int height = 0;
    uint64_t sequence = 0; // grows by one per frame of the stream
    std::vector<uint8_t> rgba;
};

// The SDK engine: rooms, remote streams and the six event handlers.
class LiveVideoEngine {
public:
    virtual ~LiveVideoEngine() = default;

    std::function<void(const std::string& roomID, LiveRoomState state, int errorCode,
                       const std::string& extendedData)>
        onRoomStateUpdate;
    std::function<void(const std::string& roomID, LiveUpdateType updateType,
                       const std::vector<LiveUser>& users, uint32_t userCount)>
        onRoomUserUpdate;
    std::function<void(const std::string& roomID, LiveUpdateType updateType,
                       const std::vector<LiveStream>& streams, const std::string& extendedData)>
        onRoomStreamUpdate;
    std::function<void(const std::string& streamID, LivePlayerState state, int errorCode,
                       const std::string& extendedData)>
        onPlayerStateUpdate;
    std::function<void(const std::string& streamID, LivePlayerMediaEvent event)> onPlayerMediaEvent;
    std::function<void(const std::string& streamID, const LivePlayQuality& quality)> onPlayerQualityUpdate;

    // The room settings are the SDK's defaults.
    virtual void LoginRoom(const std::string& roomID, const LiveUser& user) = 0;
    virtual void LogoutRoom(const std::string& roomID) = 0;
    // Default play settings.
    virtual void StartPlayingStream(const std::string& streamID) = 0;
    virtual void StopPlayingStream(const std::string& streamID) = 0;
    // The newest frame of a stream being played, or nullptr (not playing, no frame yet).
    // Video surfaces read it every frame.
    virtual const LiveVideoFrame* LatestFrame(const std::string& streamID) const = 0;
};

// Creates and destroys the process's SDK engine.
class LiveVideoSdk {
public:
    virtual ~LiveVideoSdk() = default;
    virtual std::shared_ptr<LiveVideoEngine> CreateEngine(const LiveEngineProfile& profile) = 0;
    // Destroys the engine made last; onDestroyed runs once that is done (possibly later).
    virtual void DestroyEngine(std::function<void()> onDestroyed) = 0;

    // The installed SDK; the local service when nothing else was installed.
    static LiveVideoSdk& Current();
    // Replaces the installed SDK (nullptr: back to the local service).
    static void Install(std::shared_ptr<LiveVideoSdk> sdk);
};

} // namespace CoolFramework
