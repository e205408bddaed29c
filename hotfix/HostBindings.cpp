// Internal calls behind the managed Main of the host API assembly.
#include "hotfix/HotFixHost.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxComponents.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Runtime.h"
#include "hotfix/Converters.h"
#include "hotfix/EnumeratorAdaptor.h"
#include "hotfix/HotFixBehaviourAdapter.h"
#include "hotfix/NetBindings.h"
#include "hotfix/UIBindings.h"

#include <mono/metadata/object.h>

namespace {

template <class Fn> auto Guarded(const char* what, Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("Main.{} failed: {}", what, e.what()));
    }
    return decltype(fn())();
}

MonoObject* Main_GetReference(MonoString* name) {
    return Guarded("reference",
                   [&] { return engine::mono::Wrap(HotFixHost::Reference(engine::mono::ToUtf8(name))); });
}

MonoObject* Main_LoadAsset(int kind, MonoString* address) {
    return Guarded("ResLoad", [&]() -> MonoObject* {
        HotFixFacade* root = HotFixHost::Root();
        if (!root)
            return nullptr;
        return engine::mono::Wrap(
            root->LoadAsset(static_cast<HotFixHost::AssetKind>(kind), engine::mono::ToUtf8(address)));
    });
}

void Main_ReleaseResLoader() {
    Guarded("ReleaseResLoader", [&] {
        if (HotFixFacade* root = HotFixHost::Root())
            root->ReleaseResLoader();
    });
}

// Status 0 done, 1 not available, 2 invalid cast (the managed side throws).
int Main_InitWebSocket(MonoString* address, MonoObject* connected, MonoObject* disconnected) {
    return Guarded("initWebSocket", [&] {
        HotFixFacade* root = HotFixHost::Root();
        if (!root)
            return 1;
        try {
            std::function<void()> onConnected = connected ? Converters::ToAction(connected) : nullptr;
            std::function<void()> onDisconnected =
                disconnected ? Converters::ToAction(disconnected) : nullptr;
            if (!root->ConnectGameServer(engine::mono::ToUtf8(address), std::move(onConnected),
                                         std::move(onDisconnected)))
                return 1;
        } catch (const InvalidCastError& e) {
            engine::Log::Error(fmt::format("Main.initWebSocket: {}", e.what()));
            return 2;
        }
        return 0;
    });
}

MonoBoolean Main_SendMsg(MonoObject* bytes) {
    return Guarded("sendMsg", [&] {
        HotFixFacade* root = HotFixHost::Root();
        return root && root->SendToGameServer(engine::mono::ToBytes(bytes));
    });
}

int Main_SetOnApplicationPause(MonoObject* callback) {
    return Guarded("onApplicationPause", [&] {
        HotFixFacade* root = HotFixHost::Root();
        if (!root)
            return 1;
        try {
            if (!root->SetOnApplicationPause(callback ? Converters::ToBoolAction(callback) : nullptr))
                return 1;
        } catch (const InvalidCastError& e) {
            engine::Log::Error(fmt::format("Main.onApplicationPause: {}", e.what()));
            return 2;
        }
        return 0;
    });
}

void Main_DoFrameTask(MonoObject* task) {
    Guarded("DoFrameTask", [&] { HotFixHost::DoFrameTask(task); });
}

int Main_CreateGO(MonoString* address, int parent, float x, float y, float z) {
    return Guarded("CreateGO", [&] {
        auto* p = dynamic_cast<engine::Transform*>(engine::Object::FindByInstanceId(parent));
        engine::GameObject* go = HotFixHost::CreateGO(engine::mono::ToUtf8(address), p, {x, y, z});
        return go ? go->GetInstanceID() : 0;
    });
}

MonoBoolean Main_AddCamera(int camera) {
    return Guarded("AddCamera", [&] {
        return HotFixHost::AddCamera(dynamic_cast<engine::Camera*>(engine::Object::FindByInstanceId(camera)));
    });
}

void Main_CopyStringToZTB(MonoString* text) {
    HotFixHost::CopyStringToZTB(engine::mono::ToUtf8(text));
}

void Main_OnAnimationEvent(MonoString* text) {
    HotFixHost::onAnimationEventHandler(engine::mono::ToUtf8(text));
}

} // namespace

void HotFixHost::RegisterHostBindings() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // Host component types hot-fix code adds and gets by name.
    engine::RegisterGfxComponents();
    DefaultNamespace::RegisterHotFixBehaviourAdapter();
    engine::mono::RegisterEngineBindings();
    RegisterUIBindings();
    RegisterNetBindings();
    engine::mono::Hooks().startTask = [](engine::Component* owner, MonoObject* routine) {
        EnumeratorAdaptor::Start(owner, routine);
    };
    using engine::mono::Runtime;
    Runtime::AddInternalCall("Main::Internal_GetReference",
                             reinterpret_cast<const void*>(&Main_GetReference));
    Runtime::AddInternalCall("Main::Internal_LoadAsset", reinterpret_cast<const void*>(&Main_LoadAsset));
    Runtime::AddInternalCall("Main::Internal_ReleaseResLoader",
                             reinterpret_cast<const void*>(&Main_ReleaseResLoader));
    Runtime::AddInternalCall("Main::Internal_InitWebSocket",
                             reinterpret_cast<const void*>(&Main_InitWebSocket));
    Runtime::AddInternalCall("Main::Internal_SendMsg", reinterpret_cast<const void*>(&Main_SendMsg));
    Runtime::AddInternalCall("Main::Internal_SetOnApplicationPause",
                             reinterpret_cast<const void*>(&Main_SetOnApplicationPause));
    Runtime::AddInternalCall("Main::Internal_DoFrameTask", reinterpret_cast<const void*>(&Main_DoFrameTask));
    Runtime::AddInternalCall("Main::Internal_CreateGO", reinterpret_cast<const void*>(&Main_CreateGO));
    Runtime::AddInternalCall("Main::Internal_AddCamera", reinterpret_cast<const void*>(&Main_AddCamera));
    Runtime::AddInternalCall("Main::Internal_CopyStringToZTB",
                             reinterpret_cast<const void*>(&Main_CopyStringToZTB));
    Runtime::AddInternalCall("Main::Internal_OnAnimationEvent",
                             reinterpret_cast<const void*>(&Main_OnAnimationEvent));
}
