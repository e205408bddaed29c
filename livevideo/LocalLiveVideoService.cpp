/*
 * Simulates a live-video cloud inside the process with a map of scripted rooms, one current engine
 * and a queue of delayed events. Scripting calls and JSON scripts change the rooms at once, while
 * what the engine hears is queued under a pump number and delivered when Pump reaches it. Pump
 * advances the counter, runs the due events and then lets the engine produce frames. Queued room
 * updates and media events hold the engine they were made for and recheck its state on delivery,
 * so destroying it in between drops them. CreateEngine also sets up the object that calls Pump
 * once per frame.
 */
#include "livevideo/LocalLiveVideoService.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace CoolFramework {

namespace {

// Pumps the service once per frame of the running loop.
class LiveVideoServicePump : public engine::Behaviour {
public:
    // Cleared by the service's destructor, after which Update does nothing.
    LocalLiveVideoService* service = nullptr;
    void Update() override {
        if (service)
            service->Pump();
    }
};

} // namespace

// Defined here so the header needs none of the engine's object types. The unique_ptr to it is why
// the service's constructor and destructor are also defined in this file, where the type is
// complete.
struct LocalLiveVideoService::PumpObject {
    engine::Ref<engine::GameObject> object;
    engine::Ref<LiveVideoServicePump> pump;
};

LocalLiveVideoService& LocalLiveVideoService::Instance() {
    // The lambda runs once, on first use, so the script is applied before any caller sees the
    // service. It works on s directly, because calling Instance() from inside this initialisation
    // would re-enter it.
    static LocalLiveVideoService& service = []() -> LocalLiveVideoService& {
        static LocalLiveVideoService s;
        // An unset or empty variable loads nothing. LoadScript's result is not needed: a script
        // that fails has already been logged and leaves the defaults in place.
        if (const char* script = std::getenv("KESTREL_LIVE_ROOMS"); script && *script)
            s.LoadScript(script);
        return s;
    }();
    return service;
}

bool LocalLiveVideoService::LoadScript(const std::string& path) {
    // Binary mode keeps line endings as they are, so the byte position in a parse error matches
    // the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    std::stringstream text;
    text << in.rdbuf();
    return ApplyScript(text.str(), path);
}

bool LocalLiveVideoService::ApplyScript(const std::string& jsonText, const std::string& origin) {
    // Work starts from a copy of the present rooms, so a script merges: rooms it does not name
    // stay as they are, and a throw halfway through loses only the copy.
    auto rooms = m_rooms;
    int width = m_videoWidth, height = m_videoHeight, interval = m_qualityInterval;
    try {
        nlohmann::json j;
        try {
            j = engine::ReadJson(jsonText);
        } catch (const engine::JsonTextError& e) {
            // Each kind of parse failure becomes a runtime_error that leaves the inner try and
            // reaches the handler at the end, which adds the origin and returns false.
            if (e.NestedTooDeep())
                throw std::runtime_error(fmt::format("not JSON ({})", e.what()));
            if (e.NumberOutOfRange())
                throw std::runtime_error("not JSON (a number out of range)");
            throw std::runtime_error(fmt::format("not JSON (parse error at byte {})", e.Byte()));
        }
        if (!j.is_object())
            throw std::runtime_error("expected a JSON object");
        auto positive = [&](const char* name, int& out) {
            if (auto it = j.find(name); it != j.end()) {
                // Reading as int64_t before the range test keeps large values from being cut down
                // to a valid int: 4294967297 is refused rather than becoming 1. An unsigned value
                // beyond int64_t turns negative and fails the lower bound. 30.0 is refused too,
                // being a float.
                if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 4096)
                    throw std::runtime_error(std::string(name) + " must be an integer from 1 to 4096");
                out = it->get<int>();
            }
        };
        positive("videoWidth", width);
        positive("videoHeight", height);
        positive("qualityInterval", interval);
        // A missing optional field reads as an empty string, but a field that is present must be a
        // string even when optional. The where prefix gives messages such as
        // "rooms.room1.users[0].userID must be a string".
        auto text = [](const nlohmann::json& o, const char* name, const std::string& where, bool required) {
            auto it = o.find(name);
            if (it == o.end()) {
                if (required)
                    throw std::runtime_error(where + " has no " + name);
                return std::string();
            }
            if (!it->is_string())
                throw std::runtime_error(where + "." + name + " must be a string");
            return it->get<std::string>();
        };
        if (auto r = j.find("rooms"); r != j.end()) {
            if (!r->is_object())
                throw std::runtime_error("rooms must be an object of rooms by id");
            for (const auto& [roomID, room] : r->items()) {
                const std::string where = "rooms." + roomID;
                if (!room.is_object())
                    throw std::runtime_error(where + " must be an object");
                // Creates the room in the copy if it is new, so an empty object is enough to
                // declare one.
                Room& target = rooms[roomID];
                if (auto it = room.find("rejectsLogin"); it != room.end()) {
                    if (!it->is_boolean())
                        throw std::runtime_error(where + ".rejectsLogin must be true or false");
                    target.rejectsLogin = it->get<bool>();
                }
                // Null means the list is absent and the room keeps what it has. Otherwise the
                // pointer refers into j, which outlives the loops below.
                auto list = [&](const char* name) -> const nlohmann::json* {
                    auto it = room.find(name);
                    if (it == room.end())
                        return nullptr;
                    if (!it->is_array())
                        throw std::runtime_error(where + "." + name + " must be a list");
                    return &*it;
                };
                if (const auto* users = list("users"))
                    for (size_t i = 0; i < users->size(); ++i) {
                        const std::string at = where + ".users[" + std::to_string(i) + "]";
                        const auto& u = (*users)[i];
                        if (!u.is_object())
                            throw std::runtime_error(at + " must be an object");
                        LiveUser user{text(u, "userID", at, true), text(u, "userName", at, false)};
                        // The required check above only proves that the key exists; a present but
                        // empty id is stopped here.
                        if (user.userID.empty())
                            throw std::runtime_error(at + ".userID is empty");
                        // The first entry for an id wins, whether it came from this script or was
                        // in the room before. If the room holds u2 as "Bob", a script naming u2
                        // "Rob" changes nothing, and applying a script twice adds no duplicates.
                        if (std::none_of(target.users.begin(), target.users.end(),
                                         [&](const LiveUser& x) { return x.userID == user.userID; }))
                            target.users.push_back(user);
                    }
                if (const auto* streams = list("streams"))
                    for (size_t i = 0; i < streams->size(); ++i) {
                        const std::string at = where + ".streams[" + std::to_string(i) + "]";
                        const auto& s = (*streams)[i];
                        if (!s.is_object())
                            throw std::runtime_error(at + " must be an object");
                        LiveStream stream{{text(s, "userID", at, false), text(s, "userName", at, false)},
                                          text(s, "streamID", at, true),
                                          text(s, "extraInfo", at, false)};
                        if (stream.streamID.empty())
                            throw std::runtime_error(at + ".streamID is empty");
                        if (std::none_of(target.streams.begin(), target.streams.end(),
                                         [&](const LiveStream& x) { return x.streamID == stream.streamID; }))
                            target.streams.push_back(stream);
                    }
            }
        }
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("live rooms {}: {}; nothing changed", origin, e.what()));
        return false;
    }
    // Reached only when the whole script was valid. This replaces the map, so Room and id pointers
    // obtained earlier from FindStreamRoom are no longer valid. No user or stream updates are
    // scheduled, unlike in AddUser and AddStream.
    m_rooms = std::move(rooms);
    m_videoWidth = width;
    m_videoHeight = height;
    m_qualityInterval = interval;
    return true;
}

LocalLiveVideoService::LocalLiveVideoService() : m_pumpObject(std::make_unique<PumpObject>()) {}

LocalLiveVideoService::~LocalLiveVideoService() {
    // The pump component belongs to a game object and can outlive the service, so its back pointer
    // must be cleared.
    if (auto* pump = m_pumpObject->pump.Get())
        pump->service = nullptr;
}

std::shared_ptr<LiveVideoEngine> LocalLiveVideoService::CreateEngine(const LiveEngineProfile& profile) {
    // Only one engine is live at a time. The replaced one is marked destroyed, so its queued
    // updates are dropped even if a caller still holds it.
    if (m_engine)
        m_engine->MarkDestroyed();
    m_engine = std::make_shared<LocalLiveVideoEngine>(*this, profile);
    ++m_enginesCreated;
    EnsurePump();
    return m_engine;
}

void LocalLiveVideoService::DestroyEngine(std::function<void()> onDestroyed) {
    // The move empties m_engine at once, so CurrentEngine() is null before the confirmation
    // arrives, and a second call takes the branch below and confirms immediately.
    auto engine = std::move(m_engine);
    if (!engine) {
        if (onDestroyed)
            onDestroyed();
        return;
    }
    engine->MarkDestroyed();
    // The confirmation arrives later, as the service's would; the engine object stays
    // valid for whoever still holds it.
    Schedule(1, [engine, done = std::move(onDestroyed)] {
        if (done)
            done();
    });
}

void LocalLiveVideoService::EnsurePump() {
    // Does nothing when a pump exists or no engine loop is running; in the latter case Pump has to
    // be called by hand.
    if (m_pumpObject->pump.Get() || !engine::Engine::Current())
        return;
    engine::GameObject* go = engine::GameObject::Create("LiveVideoService");
    // The object must survive scene changes, or queued events would stop being delivered.
    go->DontDestroyOnLoad();
    auto* pump = go->AddComponent<LiveVideoServicePump>();
    pump->service = this;
    m_pumpObject->object = go;
    m_pumpObject->pump = pump;
}

void LocalLiveVideoService::Schedule(int pumpsAhead, std::function<void()> event) {
    // At least one pump ahead, so an event never runs inside the call that scheduled it. At pump
    // 7, both 0 and 1 give due 8.
    m_pending.push_back({m_pumps + static_cast<uint64_t>(std::max(1, pumpsAhead)), std::move(event)});
}

void LocalLiveVideoService::Pump() {
    ++m_pumps;
    // Events scheduled while delivering wait for a later pump.
    std::deque<Pending> due;
    // Due events are moved out before any runs, because handlers may schedule more and a push_back
    // would invalidate the iterator. They keep their queue order.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->due <= m_pumps) {
            due.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // Events run before frames, so this pump's frames follow the state the events left behind.
    for (auto& p : due)
        p.event();
    // Held here: a handler may drop the service's engine while it produces.
    if (auto engine = m_engine)
        engine->ProduceFrames(m_videoWidth, m_videoHeight, m_qualityInterval);
}

// Drops queued events too, including destroy confirmations not yet delivered. The pump counter and
// pump object are kept, and the values set here must match the header's initialisers.
void LocalLiveVideoService::Reset() {
    if (m_engine)
        m_engine->MarkDestroyed();
    m_engine.reset();
    m_rooms.clear();
    m_quality.clear();
    m_pending.clear();
    m_qualityInterval = 30;
    m_videoWidth = 160;
    m_videoHeight = 90;
    m_enginesCreated = 0;
}

void LocalLiveVideoService::AddUser(const std::string& roomID, const LiveUser& user) {
    Room& room = m_rooms[roomID];
    auto it = std::find_if(room.users.begin(), room.users.end(),
                           [&](const LiveUser& u) { return u.userID == user.userID; });
    // A known id is ignored without an event, even if the name differs.
    if (it != room.users.end())
        return;
    room.users.push_back(user);
    ScheduleUserUpdate(roomID, LiveUpdateType::Add, user);
}

void LocalLiveVideoService::RemoveUser(const std::string& roomID, const std::string& userID) {
    auto r = m_rooms.find(roomID);
    if (r == m_rooms.end())
        return;
    auto& users = r->second.users;
    auto it = std::find_if(users.begin(), users.end(), [&](const LiveUser& u) { return u.userID == userID; });
    if (it == users.end())
        return;
    // Copied before the erase, which invalidates the iterator; the event needs the name as well as
    // the id.
    const LiveUser user = *it;
    users.erase(it);
    ScheduleUserUpdate(roomID, LiveUpdateType::Delete, user);
}

void LocalLiveVideoService::AddStream(const std::string& roomID, const LiveStream& stream) {
    Room& room = m_rooms[roomID];
    auto it = std::find_if(room.streams.begin(), room.streams.end(),
                           [&](const LiveStream& s) { return s.streamID == stream.streamID; });
    if (it != room.streams.end())
        return;
    room.streams.push_back(stream);
    ScheduleStreamUpdate(roomID, LiveUpdateType::Add, stream);
}

void LocalLiveVideoService::RemoveStream(const std::string& roomID, const std::string& streamID) {
    auto r = m_rooms.find(roomID);
    if (r == m_rooms.end())
        return;
    auto& streams = r->second.streams;
    auto it = std::find_if(streams.begin(), streams.end(),
                           [&](const LiveStream& s) { return s.streamID == streamID; });
    if (it == streams.end())
        return;
    const LiveStream stream = *it;
    streams.erase(it);
    ScheduleStreamUpdate(roomID, LiveUpdateType::Delete, stream);
}

void LocalLiveVideoService::ScheduleUserUpdate(const std::string& roomID, LiveUpdateType type,
                                               const LiveUser& user) {
    auto engine = m_engine;
    if (!engine)
        return;
    // The count is read on delivery, not when queued. Adding two users to an empty room before one
    // pump gives two events of one user each, both with a count of 2.
    Schedule(1, [this, engine, roomID, type, user] {
        if (engine->ConnectedTo(roomID) && engine->onRoomUserUpdate)
            engine->onRoomUserUpdate(roomID, type, {user},
                                     static_cast<uint32_t>(m_rooms[roomID].users.size()));
    });
}

void LocalLiveVideoService::ScheduleStreamUpdate(const std::string& roomID, LiveUpdateType type,
                                                 const LiveStream& stream) {
    auto engine = m_engine;
    if (!engine)
        return;
    Schedule(1, [engine, roomID, type, stream] {
        if (!engine->ConnectedTo(roomID))
            return;
        if (engine->onRoomStreamUpdate)
            engine->onRoomStreamUpdate(roomID, type, {stream}, "");
        // Runs after the handler, so the application hears of the removal before the engine deals
        // with the withdrawn stream.
        if (type == LiveUpdateType::Delete)
            engine->OnStreamWithdrawn(roomID, stream.streamID);
    });
}

void LocalLiveVideoService::SetRoomRejectsLogin(const std::string& roomID, bool rejects) {
    // Creates the room if it is unknown, and queues no event for an engine already connected.
    m_rooms[roomID].rejectsLogin = rejects;
}

void LocalLiveVideoService::SetQuality(const std::string& streamID, const LivePlayQuality& quality) {
    // Kept by stream id alone, so it can be set before the stream exists and remains after
    // RemoveStream.
    m_quality[streamID] = quality;
}

void LocalLiveVideoService::SetQualityInterval(int pumps) {
    m_qualityInterval = std::max(1, pumps);
}

void LocalLiveVideoService::InjectMediaEvent(const std::string& streamID, LivePlayerMediaEvent event) {
    auto engine = m_engine;
    if (!engine)
        return;
    Schedule(1, [engine, streamID, event] {
        // Playing is tested on delivery, so a stream that starts or stops after the call is judged
        // by its state then.
        auto p = engine->m_players.find(streamID);
        if (engine->m_destroyed || p == engine->m_players.end() ||
            p->second.state != LocalLiveVideoEngine::Play::Playing)
            return;
        if (engine->onPlayerMediaEvent)
            engine->onPlayerMediaEvent(streamID, event);
    });
}

void LocalLiveVideoService::SetVideoSize(int width, int height) {
    // Applies from the next pump. Only the lower bound is enforced here; the 4096 limit belongs to
    // scripts.
    m_videoWidth = std::max(1, width);
    m_videoHeight = std::max(1, height);
}

std::vector<LiveUser> LocalLiveVideoService::Users(const std::string& roomID) const {
    // find rather than operator[], so asking about an unknown room does not create it.
    auto it = m_rooms.find(roomID);
    return it == m_rooms.end() ? std::vector<LiveUser>{} : it->second.users;
}

std::vector<LiveStream> LocalLiveVideoService::Streams(const std::string& roomID) const {
    auto it = m_rooms.find(roomID);
    return it == m_rooms.end() ? std::vector<LiveStream>{} : it->second.streams;
}

const LocalLiveVideoService::Room* LocalLiveVideoService::FindStreamRoom(const std::string& streamID,
                                                                         const std::string** roomID) const {
    // Ids are unique only within a room. If two rooms publish the same stream, the lower room id
    // in map order wins, "room1" before "room2".
    for (const auto& [id, room] : m_rooms)
        for (const auto& s : room.streams)
            if (s.streamID == streamID) {
                // Points at the map's own key, valid only while that room stays in m_rooms; left
                // untouched when nothing is found.
                if (roomID)
                    *roomID = &id;
                return &room;
            }
    return nullptr;
}

} // namespace CoolFramework
