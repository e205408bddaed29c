// LocalLiveVideoEngine: the engine LocalLiveVideoService hands out. It logs into the
// service's scripted rooms and plays their streams; every answer reaches its handlers
// through the service's pumps, one or more frames later (see LocalLiveVideoService.h).
#pragma once

#include "livevideo/LiveVideoSdk.h"
#include "livevideo/TestPattern.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace CoolFramework {

class LocalLiveVideoService;

class LocalLiveVideoEngine : public LiveVideoEngine {
public:
    LocalLiveVideoEngine(LocalLiveVideoService& service, LiveEngineProfile profile);

    void LoginRoom(const std::string& roomID, const LiveUser& user) override;
    void LogoutRoom(const std::string& roomID) override;
    void StartPlayingStream(const std::string& streamID) override;
    void StopPlayingStream(const std::string& streamID) override;
    const LiveVideoFrame* LatestFrame(const std::string& streamID) const override;

    bool SignatureValid() const { return m_signatureValid; }
    bool Destroyed() const { return m_destroyed; }
    const LiveEngineProfile& Profile() const { return m_profile; }
    // Rooms this engine is connected to, and the user it logged in with per room.
    std::set<std::string> ConnectedRooms() const;
    std::set<std::string> PlayingStreams() const;

private:
    friend class LocalLiveVideoService;
    enum class Play { Requesting, Playing };
    struct Player {
        Play state = Play::Requesting;
        LiveVideoFrame frame;
        TestPattern pattern;
        uint64_t pumps = 0;
    };
    struct Login {
        LiveUser user;
        bool connected = false;
    };
    // Logged into the room and connected, and not destroyed.
    bool ConnectedTo(const std::string& roomID) const;
    // Called by the service at each pump for the players.
    void ProduceFrames(int width, int height, int qualityInterval);
    void OnStreamWithdrawn(const std::string& roomID, const std::string& streamID);
    void MarkDestroyed();

    LocalLiveVideoService& m_service;
    LiveEngineProfile m_profile;
    bool m_signatureValid = false;
    bool m_destroyed = false;
    std::map<std::string, Login> m_rooms;
    std::map<std::string, Player> m_players;
    // Bumped by each login and logout, so a stale "connected" never lands after a logout.
    std::map<std::string, uint64_t> m_roomEpoch;
};

} // namespace CoolFramework
