// Failures of the live-video engine and the Java bridge are logged here: nothing may
// unwind through the runtime into hot-fix code's frames.
#include "hotfix/PlatformBindings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/Strings.h"
#include "livevideo/ZegoUtils.h"
#include "platform/AndroidUtils.h"

#include <fmt/format.h>

namespace {

using CoolFramework::AndroidUtils;
using CoolFramework::ZegoUtils;
using engine::mono::ManagedString;
using engine::mono::ToUtf8;

// Runs fn and turns a std::exception into one error line that starts with what, so the call still
// returns normally to managed code. Callers convert their strings inside fn, so a failing ToUtf8
// is caught as well.
template <class Fn> void Logged(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("{}: {}", what, e.what()));
    }
}

void Zego_CreateEngine() {
    Logged("ZegoUtils.CreateEngine", [] { ZegoUtils::CreateEngine(); });
}

void Zego_LoginRoom(ManagedString* userId, ManagedString* userName, ManagedString* roomId) {
    Logged("ZegoUtils.LoginRoom",
           [&] { ZegoUtils::LoginRoom(ToUtf8(userId), ToUtf8(userName), ToUtf8(roomId)); });
}

void Zego_LogOutRoom(ManagedString* roomId) {
    Logged("ZegoUtils.LogOutRoom", [&] { ZegoUtils::LogOutRoom(ToUtf8(roomId)); });
}

void Zego_PullStream2Renderer(ManagedString* streamId, int plane) {
    Logged("ZegoUtils.PullStream2Renderer", [&] {
        // The managed side sends the renderer's object as an instance id. An id that belongs to
        // something other than a GameObject makes go null, and PullStream2Renderer is still called
        // with that null.
        auto* go = dynamic_cast<engine::GameObject*>(engine::Object::FindByInstanceId(plane));
        ZegoUtils::PullStream2Renderer(ToUtf8(streamId), go);
    });
}

void Zego_StopPlaySteam(ManagedString* streamId) {
    Logged("ZegoUtils.StopPlaySteam", [&] { ZegoUtils::StopPlaySteam(ToUtf8(streamId)); });
}

// One entry point serves four requests: 0 and 1 log in to and out of the Plume SDK, 2 and 3 do the
// same for the WREN SDK. Other numbers fall to default and do nothing. The managed caller must use
// the same numbers.
void Android_Call(int which) {
    Logged("AndroidUtils", [&] {
        switch (which) {
        case 0:
            AndroidUtils::LoginPlumeSDK();
            break;
        case 1:
            AndroidUtils::LoginOutPlumeSDK();
            break;
        case 2:
            AndroidUtils::LogigWRENSDK();
            break;
        case 3:
            AndroidUtils::LogoutWRENSDK();
            break;
        default:
            break;
        }
    });
}

} // namespace

void RegisterPlatformBindings() {
    // The table pairs a managed "Namespace.Class::Method" name with a bare function pointer, so
    // renaming either side, or changing parameters on one side alone, breaks the call.
    engine::mono::RegisterInternalCalls({
        {"CoolFramework.ZegoUtils::Internal_CreateEngine", &Zego_CreateEngine},
        {"CoolFramework.ZegoUtils::Internal_LoginRoom", &Zego_LoginRoom},
        {"CoolFramework.ZegoUtils::Internal_LogOutRoom", &Zego_LogOutRoom},
        {"CoolFramework.ZegoUtils::Internal_PullStream2Renderer", &Zego_PullStream2Renderer},
        {"CoolFramework.ZegoUtils::Internal_StopPlaySteam", &Zego_StopPlaySteam},
        {"CoolFramework.AndroidUtils::Internal_Call", &Android_Call},
    });
}
