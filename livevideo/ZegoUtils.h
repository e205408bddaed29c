// ZegoUtils: the host's wrapper around the live-video SDK (LiveVideoSdk). It creates the
// SDK engine with the build's account settings (handed down by the client's root), logs
// into and out of rooms, plays remote streams onto a mesh renderer or a raw-image element,
// and turns the SDK's room and player events into lines on the on-screen debug console.
// When the room it logged into connects, it hands over to hot-fix code by the player's
// live-room role (PlayerType of the update settings).
//
//   ZegoUtils::settings = {.isZegoTest = true, .appId_Test = 7, .appSign_Test = sign,
//                          .playerType = [] { return 1; }};
//   ZegoUtils::CreateEngine();
//   ZegoUtils::LoginRoom("u1", "Alice", "room1");     // connected -> zegoZBLoginRoomHandler
//   ZegoUtils::PullStream2Renderer("stream-bob", plane);
//   ZegoUtils::StopPlaySteam("stream-bob");
//
// The app signature is a secret: it goes to the SDK and nowhere else.
#pragma once

#include "engine/core/Object.h"
#include "livevideo/LiveVideoSdk.h"
#include "livevideo/VideoSurface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class GameObject;
}

namespace CoolFramework {

// What ZegoUtils takes from the client's settings.
struct ZegoSettings {
    // true: the test account and the SDK's test environment.
    bool isZegoTest = false;
    uint32_t appId_Test = 0;
    uint32_t appId_Release = 0;
    std::string appSign_Test;
    std::string appSign_Release;
    // The player's role in the live room, read when a room connects: hot-fix code sets
    // it after start. Unset: 0, no role.
    std::function<int32_t()> playerType;
};

class ZegoUtils {
public:
    static constexpr const char* kHotFixEntryType = "HotFix_Kestrel.HotFix_Main";

    // Read by CreateEngine and the room events; the client's root fills it before start.
    static inline ZegoSettings settings;

    // The SDK engine; empty until CreateEngine and again once it is destroyed.
    static inline std::shared_ptr<LiveVideoEngine> engine;
    // Created on first use on the object given then, and reused for every later stream.
    static inline ::engine::Ref<RendererVideoSurface> _rendererVideoSurface;
    static inline ::engine::Ref<RawImageVideoSurface> _rawImageVideoSurface;

    static void CreateEngine();
    static void DestroyEngine();
    static void LoginRoom(const std::string& userID, const std::string& userName, const std::string& roomID);
    static void LogOutRoom(const std::string& roomID);
    static void PullStream2Renderer(const std::string& streamId, ::engine::GameObject* remoteVideoPlane);
    static void PullStream2RawImage(const std::string& streamId, ::engine::GameObject* remoteVideoRawImage);
    static void StopPlaySteam(const std::string& streamId);

    // "Zego:" + msg to the debug console, when one exists.
    static void ShowLog(const std::string& msg);

    // The SDK's event handlers.
    static void OnRoomStateUpdate(const std::string& roomId, LiveRoomState state, int errorCode,
                                  const std::string& extendedData);
    static void OnRoomUserUpdate(const std::string& roomId, LiveUpdateType updateType,
                                 const std::vector<LiveUser>& userList, uint32_t userCount);
    static void OnRoomStreamUpdate(const std::string& roomId, LiveUpdateType updateType,
                                   const std::vector<LiveStream>& streamList,
                                   const std::string& extendedData);
    static void OnPlayerStateUpdate(const std::string& streamId, LivePlayerState state, int errorCode,
                                    const std::string& extendedData);
    static void OnPlayerMediaEvent(const std::string& streamId, LivePlayerMediaEvent mediaEvent);
    static void OnPlayerQualityUpdate(const std::string& streamId, const LivePlayQuality& quality);

    // How hot-fix code is reached: a static method of kHotFixEntryType by name, through
    // the IL runtime (a missing method or domain does nothing). Replaceable for tests.
    static inline std::function<void(const std::string& method)> callHotFix;
    // Sees every console line ShowLog writes (tests, the demo's overlay); only called
    // when the console exists.
    static inline std::function<void(const std::string& line)> consoleTap;

    // The room of the last LoginRoom; events of other rooms only log.
    static const std::string& CurrentRoom() { return s_roomId; }
    // Back to no engine, no surfaces, no room (tests).
    static void Reset();

private:
    static void CallHotFix(const std::string& method);
    static void SetPlayerHandlers();
    static inline std::string s_roomId;
};

} // namespace CoolFramework
