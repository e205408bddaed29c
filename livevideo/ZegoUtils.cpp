#include "livevideo/ZegoUtils.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/mono/Runtime.h"
#include "ui/DebugMessage.h"

#include <fmt/format.h>

namespace CoolFramework {

// Without a console the line is dropped before consoleTap, so the tap sees just what was printed,
// prefix included.
void ZegoUtils::ShowLog(const std::string& msg) {
    DebugMessage* console = DebugMessage::Instance();
    if (!console)
        return;
    const std::string line = "Zego:" + msg;
    console->Print(line);
    if (consoleTap)
        consoleTap(line);
}

// A set callHotFix replaces the script runtime call instead of running beside it.
void ZegoUtils::CallHotFix(const std::string& method) {
    if (callHotFix) {
        callHotFix(method);
        return;
    }
    ::engine::mono::Runtime::CallStatic(kHotFixEntryType, method, {});
}

void ZegoUtils::CreateEngine() {
    ShowLog("创建 即构引擎");
    if (engine)
        return;
    const bool test = settings.isZegoTest;
    LiveEngineProfile profile;
    profile.appID = test ? settings.appId_Test : settings.appId_Release;
    profile.appSign = test ? settings.appSign_Test : settings.appSign_Release;
    profile.isTestEnv = test;
    profile.scenario = LiveScenario::General;
    ShowLog(fmt::format("appID:{0}, isTestEnv:{1}", profile.appID, test ? "True" : "False"));
    engine = LiveVideoSdk::Current().CreateEngine(profile);
}

void ZegoUtils::DestroyEngine() {
    ShowLog("销毁 即构引擎");
    LiveVideoSdk::Current().DestroyEngine(
        [] { ::engine::Log::Info("destroy Zego engine callback success"); });
    // A destroyed engine takes no more calls; later room and stream calls only log.
    engine.reset();
    s_roomId.clear();
}

void ZegoUtils::LoginRoom(const std::string& userID, const std::string& userName, const std::string& roomID) {
    ShowLog("登录房间 userID：" + userID + "，userName：" + userName + "，roomID：" + roomID);
    if (!engine)
        return;
    // Handlers and s_roomId are set before the login request, because OnRoomStateUpdate compares
    // the reported room with s_roomId and would ignore a Connected event that arrived first.
    engine->onRoomStateUpdate = &ZegoUtils::OnRoomStateUpdate;
    engine->onRoomUserUpdate = &ZegoUtils::OnRoomUserUpdate;
    engine->onRoomStreamUpdate = &ZegoUtils::OnRoomStreamUpdate;
    s_roomId = roomID;
    engine->LoginRoom(roomID, LiveUser{userID, userName});
}

void ZegoUtils::LogOutRoom(const std::string& roomID) {
    ShowLog("退出房间");
    if (!engine)
        return;
    engine->LogoutRoom(roomID);
    // Leaving some other room keeps the current id, so events of the room still in use are
    // accepted.
    if (roomID == s_roomId)
        s_roomId.clear();
}

// Dereferences the engine unchecked; callers must have tested it first, as both pull methods do.
void ZegoUtils::SetPlayerHandlers() {
    engine->onPlayerStateUpdate = &ZegoUtils::OnPlayerStateUpdate;
    engine->onPlayerMediaEvent = &ZegoUtils::OnPlayerMediaEvent;
    engine->onPlayerQualityUpdate = &ZegoUtils::OnPlayerQualityUpdate;
}

void ZegoUtils::PullStream2Renderer(const std::string& streamId, ::engine::GameObject* remoteVideoPlane) {
    ShowLog("拉流 (Renderer) streamId：" + streamId);
    if (streamId.empty() || !remoteVideoPlane || !engine)
        return;
    // Added once and then reused: while the surface is set, a later call with another plane still
    // shows its stream on the first object.
    if (!_rendererVideoSurface)
        _rendererVideoSurface = remoteVideoPlane->AddComponent<RendererVideoSurface>();
    // Passed on every pull, so after the engine has been recreated the surface reads from the new
    // one. It holds the engine weakly and does not delay its destruction.
    _rendererVideoSurface->SetPlayVideoInfo(streamId, engine);
    SetPlayerHandlers();
    engine->StartPlayingStream(streamId);
}

void ZegoUtils::PullStream2RawImage(const std::string& streamId, ::engine::GameObject* remoteVideoRawImage) {
    ShowLog("拉流 (RawImage) streamId：" + streamId);
    if (streamId.empty() || !remoteVideoRawImage || !engine)
        return;
    if (!_rawImageVideoSurface) {
        _rawImageVideoSurface = remoteVideoRawImage->AddComponent<RawImageVideoSurface>();
        ::engine::Transform* node = remoteVideoRawImage->transform();
        // Placement happens only when the surface is created; pulling another stream leaves the
        // node's transform alone. The scale of 128 to 72 gives a 16:9 picture.
        node->Rotate({0, 0, -90});
        node->SetPosition({0, 0, 0});
        node->SetLocalScale({128, 1, 72});
    }
    _rawImageVideoSurface->SetPlayVideoInfo(streamId, engine);
    SetPlayerHandlers();
    engine->StartPlayingStream(streamId);
}

// Ends playback in the engine only; the surface stays on its object, ready for the next pull.
void ZegoUtils::StopPlaySteam(const std::string& streamId) {
    ShowLog("停止拉流 streamId：" + streamId);
    if (!engine)
        return;
    engine->StopPlayingStream(streamId);
}

void ZegoUtils::OnRoomStateUpdate(const std::string& roomId, LiveRoomState state, int errorCode,
                                  const std::string& extendedData) {
    ShowLog(fmt::format("OnRoomStateUpdate--roomId:{0}, state:{1}, errorCode:{2}, extendedData:{3}", roomId,
                        Name(state), errorCode, extendedData));
    if (state != LiveRoomState::Connected)
        return;
    if (roomId != s_roomId) {
        ShowLog("OnRoomStateUpdate--unknown roomId:" + roomId + ", ignored");
        return;
    }
    const int32_t playerType = settings.playerType ? settings.playerType() : 0;
    if (playerType == 1)
        CallHotFix("zegoZBLoginRoomHandler");
    else if (playerType == 2)
        CallHotFix("zegoGZLoginRoomHandler");
}

// Logs one line per user in the update; userCount is printed as received, not derived from the
// list.
void ZegoUtils::OnRoomUserUpdate(const std::string& roomId, LiveUpdateType updateType,
                                 const std::vector<LiveUser>& userList, uint32_t userCount) {
    ShowLog(fmt::format("OnRoomUserUpdate: roomId:{0}, updateType:{1}, userCount:{2}", roomId,
                        Name(updateType), userCount));
    for (const LiveUser& user : userList)
        ShowLog("OnRoomUserUpdate-用户信息:user_id:" + user.userID + "\n" + " user_name:" + user.userName);
}

void ZegoUtils::OnRoomStreamUpdate(const std::string& roomId, LiveUpdateType updateType,
                                   const std::vector<LiveStream>& streamList,
                                   const std::string& extendedData) {
    ShowLog(fmt::format("OnRoomStreamUpdate: roomId:{0}, updateType:{1}, extendedData:{2}", roomId,
                        Name(updateType), extendedData));
    for (const LiveStream& stream : streamList)
        ShowLog("OnRoomStreamUpdate-用户信息: user_id:" + stream.user.userID +
                " user_name:" + stream.user.userName + " stream_id:" + stream.streamID);
}

// Play failures arrive here as an error code and are logged, with no retry.
void ZegoUtils::OnPlayerStateUpdate(const std::string& streamId, LivePlayerState state, int errorCode,
                                    const std::string& extendedData) {
    ShowLog("OnPlayerStateUpdate: stream_id:" + streamId + ", " + fmt::format("state:{0}, ", Name(state)) +
            fmt::format("error_code:{0}, ", errorCode) + "extended_data:" + extendedData);
}

void ZegoUtils::OnPlayerMediaEvent(const std::string& streamId, LivePlayerMediaEvent mediaEvent) {
    ShowLog("OnPlayerMediaEvent: stream_id:" + streamId + ", " +
            fmt::format("zego_player_media_event:{0}", Name(mediaEvent)));
}

void ZegoUtils::OnPlayerQualityUpdate(const std::string& streamId, const LivePlayQuality& quality) {
    ShowLog("OnPlayerQualityUpdate: stream_id:" + streamId + ", " +
            fmt::format("zego_stream_quality:{0}, ", Name(quality.level)) +
            fmt::format("audio_render_fps:{0}, ", quality.audioRenderFPS) +
            fmt::format("video_recv_fps:{0}", quality.videoRecvFPS));
}

// Forgets everything without asking the SDK to destroy the engine, unlike DestroyEngine. The
// surface components are not removed from their objects, only let go, so the next pull adds a new
// one. Clearing callHotFix sends later script calls to the runtime again.
void ZegoUtils::Reset() {
    engine.reset();
    _rendererVideoSurface.Reset();
    _rawImageVideoSurface.Reset();
    s_roomId.clear();
    callHotFix = nullptr;
    consoleTap = nullptr;
}

} // namespace CoolFramework
