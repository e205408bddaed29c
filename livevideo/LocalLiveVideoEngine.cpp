/*
 * Acts as a video client against the service's scripted rooms. Calls change the login and player
 * maps at once, while the answers are queued on the service and fire one or two pumps later. A
 * queued answer shares ownership of the engine and checks its state again before reporting,
 * because a logout, stop or destroy may have come in between. Once a player reaches Playing, the
 * service's pump has a new frame rendered into it, which LatestFrame exposes.
 */
#include "livevideo/LocalLiveVideoEngine.h"

#include "livevideo/LocalLiveVideoService.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace CoolFramework {

namespace {

// Checks the form alone: 64 hex digits in either case. The lambda takes unsigned char because
// isxdigit is undefined for negative char values.
bool IsAppSign(const std::string& sign) {
    return sign.size() == 64 &&
           std::all_of(sign.begin(), sign.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

} // namespace

// The check reads m_profile, since the parameter has been moved from by then. It relies on
// m_profile being declared before m_signatureValid, as members are initialised in declaration
// order.
LocalLiveVideoEngine::LocalLiveVideoEngine(LocalLiveVideoService& service, LiveEngineProfile profile)
    : m_service(service), m_profile(std::move(profile)), m_signatureValid(IsAppSign(m_profile.appSign)) {}

// Clearing the players also frees the frames that LatestFrame pointed to. Queued events still hold
// the engine and stay silent once they see m_destroyed.
void LocalLiveVideoEngine::MarkDestroyed() {
    m_destroyed = true;
    m_rooms.clear();
    m_players.clear();
}

void LocalLiveVideoEngine::LoginRoom(const std::string& roomID, const LiveUser& user) {
    if (m_destroyed)
        return;
    m_service.EnsurePump();
    // The epoch ties queued events to this login. Login, logout and login again give 1, 2 and 3,
    // so the first login's events compare 1 with 3 and are dropped.
    const uint64_t epoch = ++m_roomEpoch[roomID];
    m_rooms[roomID] = Login{user, false};
    // Queued events need a shared_ptr to keep this engine alive, and it is borrowed from the
    // service. An engine the service does not hold therefore schedules nothing.
    auto self = std::static_pointer_cast<LocalLiveVideoEngine>(m_service.m_engine);
    if (!self || self.get() != this)
        return;
    auto current = [self, roomID, epoch] {
        return !self->m_destroyed && self->m_roomEpoch[roomID] == epoch && self->m_rooms.count(roomID);
    };
    m_service.Schedule(1, [self, roomID, current] {
        if (current() && self->onRoomStateUpdate)
            self->onRoomStateUpdate(roomID, LiveRoomState::Connecting, 0, "");
    });
    // The outcome is decided at delivery, so a rejection set on the room after LoginRoom still
    // counts if it comes before this pump. The raw this is valid because self is captured with it.
    m_service.Schedule(2, [this, self, roomID, current] {
        if (!current())
            return;
        int error = 0;
        const char* reason = nullptr;
        const auto& rooms = m_service.m_rooms;
        auto room = rooms.find(roomID);
        if (!m_signatureValid) {
            error = LocalLiveVideoService::kErrorInvalidAppSign;
            reason = "invalid app sign";
        } else if (room != rooms.end() && room->second.rejectsLogin) {
            error = LocalLiveVideoService::kErrorRoomLoginRejected;
            reason = "login rejected by the room";
        }
        if (error != 0) {
            // Erased before the handler runs, so a handler that logs in again straight away does
            // not lose its new login.
            m_rooms.erase(roomID);
            if (onRoomStateUpdate)
                onRoomStateUpdate(roomID, LiveRoomState::Disconnected, error,
                                  std::string("{\"reason\":\"") + reason + "\"}");
            return;
        }
        m_rooms[roomID].connected = true;
        if (onRoomStateUpdate)
            onRoomStateUpdate(roomID, LiveRoomState::Connected, 0, "");
        // A room the service does not know still connects; it just has no users or streams to
        // announce.
        if (room == rooms.end())
            return;
        // Copies: a handler may script the room while it is told about it.
        const auto users = room->second.users;
        const auto streams = room->second.streams;
        // current() is asked again before each list because the handler called just before may
        // have logged out or destroyed the engine.
        if (!users.empty() && onRoomUserUpdate && current())
            onRoomUserUpdate(roomID, LiveUpdateType::Add, users, static_cast<uint32_t>(users.size()));
        if (!streams.empty() && onRoomStreamUpdate && current())
            onRoomStreamUpdate(roomID, LiveUpdateType::Add, streams, "");
    });
}

void LocalLiveVideoEngine::LogoutRoom(const std::string& roomID) {
    if (m_destroyed || !m_rooms.count(roomID))
        return;
    ++m_roomEpoch[roomID];
    m_rooms.erase(roomID);
    // Streams of that room stop with it.
    for (auto it = m_players.begin(); it != m_players.end();) {
        // FindStreamRoom sets owner only when it finds the stream, so the && below must test it
        // before dereferencing. Players removed here get no NoPlay event.
        const std::string* owner = nullptr;
        if (m_service.FindStreamRoom(it->first, &owner) && *owner == roomID)
            it = m_players.erase(it);
        else
            ++it;
    }
    auto self = std::static_pointer_cast<LocalLiveVideoEngine>(m_service.m_engine);
    if (!self || self.get() != this)
        return;
    // Checks no epoch, so a logout followed by a login before the next pump reports Disconnected
    // and then Connecting, in that order, within one pump.
    m_service.Schedule(1, [self, roomID] {
        if (!self->m_destroyed && self->onRoomStateUpdate)
            self->onRoomStateUpdate(roomID, LiveRoomState::Disconnected, 0, "");
    });
}

void LocalLiveVideoEngine::StartPlayingStream(const std::string& streamID) {
    if (m_destroyed || streamID.empty())
        return;
    m_service.EnsurePump();
    auto self = std::static_pointer_cast<LocalLiveVideoEngine>(m_service.m_engine);
    if (!self || self.get() != this)
        return;
    if (m_players.count(streamID))
        return; // already playing or asking: the SDK keeps the one player
    // The entry exists in the Requesting state from now on, which makes a repeated call return
    // above and lets StopPlayingStream cancel the request.
    Player& player = m_players[streamID];
    player.pattern = TestPattern(streamID);
    m_service.Schedule(1, [self, streamID] {
        if (!self->m_destroyed && self->m_players.count(streamID) && self->onPlayerStateUpdate)
            self->onPlayerStateUpdate(streamID, LivePlayerState::PlayRequesting, 0, "");
    });
    // Succeeds when the stream's room is connected at delivery. With the pump count at 10,
    // LoginRoom and then StartPlayingStream are both due at 12; the login was queued first, so the
    // room is connected when this runs. In the opposite order the stream is reported as not found.
    m_service.Schedule(2, [this, self, streamID] {
        auto p = m_players.find(streamID);
        if (m_destroyed || p == m_players.end())
            return;
        int error = 0;
        if (!m_signatureValid) {
            error = LocalLiveVideoService::kErrorInvalidAppSign;
        } else {
            const std::string* owner = nullptr;
            auto it = m_service.FindStreamRoom(streamID, &owner) ? m_rooms.find(*owner) : m_rooms.end();
            if (it == m_rooms.end() || !it->second.connected)
                error = LocalLiveVideoService::kErrorStreamNotFound;
        }
        if (error != 0) {
            // Removed before the handler runs, so the handler can ask for the same stream again.
            m_players.erase(p);
            if (onPlayerStateUpdate)
                onPlayerStateUpdate(streamID, LivePlayerState::NoPlay, error, "");
            return;
        }
        // LatestFrame still returns nullptr inside this handler, because the first frame is
        // rendered after the pump's events have run.
        p->second.state = Play::Playing;
        if (onPlayerStateUpdate)
            onPlayerStateUpdate(streamID, LivePlayerState::Playing, 0, "");
    });
}

void LocalLiveVideoEngine::StopPlayingStream(const std::string& streamID) {
    if (m_destroyed)
        return;
    // A stop sends no event; an answer still queued looks the player up and stays silent when it
    // is gone.
    m_players.erase(streamID);
}

// The pointer leads into the player's map entry. The next pump overwrites the frame in place, and
// removing the player ends the pointer's life.
const LiveVideoFrame* LocalLiveVideoEngine::LatestFrame(const std::string& streamID) const {
    auto it = m_players.find(streamID);
    if (it == m_players.end() || it->second.state != Play::Playing || it->second.frame.rgba.empty())
        return nullptr;
    return &it->second.frame;
}

void LocalLiveVideoEngine::ProduceFrames(int width, int height, int qualityInterval) {
    // By name: a quality handler may stop players while this runs.
    std::vector<std::string> playing;
    for (const auto& [streamID, player] : m_players)
        if (player.state == Play::Playing)
            playing.push_back(streamID);
    for (const std::string& streamID : playing) {
        // Looked up afresh for each name, since the quality handler of an earlier stream may have
        // removed this player or destroyed the engine.
        auto it = m_players.find(streamID);
        if (m_destroyed || it == m_players.end())
            continue;
        Player& player = it->second;
        player.frame.width = width;
        player.frame.height = height;
        // The first frame has sequence 0 and leaves pumps at 1. With an interval of 30, the first
        // quality report follows sequence 29 and the next follows 59.
        player.frame.sequence = player.pumps++;
        player.pattern.Render(width, height, player.frame.sequence, player.frame.rgba);
        // qualityInterval must be at least 1, or the remainder divides by zero; the service keeps
        // it so.
        if (player.pumps % static_cast<uint64_t>(qualityInterval) != 0 || !onPlayerQualityUpdate)
            continue;
        LivePlayQuality q;
        if (auto set = m_service.m_quality.find(streamID); set != m_service.m_quality.end()) {
            q = set->second;
        } else {
            // One frame per pump at the frame loop's 60 frames a second.
            q.audioRenderFPS = 50;
            q.videoRecvFPS = 60;
            q.level = LiveStreamQualityLevel::Excellent;
        }
        // Comes last in the loop body because the handler may erase the player that the reference
        // above points to.
        onPlayerQualityUpdate(streamID, q);
    }
}

bool LocalLiveVideoEngine::ConnectedTo(const std::string& roomID) const {
    const auto login = m_rooms.find(roomID);
    return !m_destroyed && login != m_rooms.end() && login->second.connected;
}

void LocalLiveVideoEngine::OnStreamWithdrawn(const std::string& roomID, const std::string& streamID) {
    (void)roomID;
    auto p = m_players.find(streamID);
    // Having no player is normal here: the room's Delete update reaches its handler first, and
    // that handler may already have stopped the stream.
    if (p == m_players.end())
        return;
    m_players.erase(p);
    if (onPlayerStateUpdate)
        onPlayerStateUpdate(streamID, LivePlayerState::NoPlay, LocalLiveVideoService::kErrorStreamNotFound,
                            "");
}

// Returns a copy, without logins still waiting for their answer.
std::set<std::string> LocalLiveVideoEngine::ConnectedRooms() const {
    std::set<std::string> out;
    for (const auto& [id, login] : m_rooms)
        if (login.connected)
            out.insert(id);
    return out;
}

std::set<std::string> LocalLiveVideoEngine::PlayingStreams() const {
    std::set<std::string> out;
    for (const auto& [id, p] : m_players)
        if (p.state == Play::Playing)
            out.insert(id);
    return out;
}

} // namespace CoolFramework
