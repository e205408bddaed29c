// Internal calls behind the managed Main of the host API assembly.
#include "hotfix/HotFixHost.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxComponents.h"
#include "engine/mono/Arrays.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/Strings.h"
#include "hotfix/Converters.h"
#include "hotfix/EnumeratorAdaptor.h"
#include "hotfix/HostFailure.h"
#include "hotfix/HotFixBehaviourAdapter.h"
#include "hotfix/MediaBindings.h"
#include "hotfix/NetBindings.h"
#include "hotfix/UIBindings.h"

namespace {

using engine::mono::ManagedBool;
using engine::mono::ManagedObject;
using engine::mono::ManagedString;

// A failure inside a facade call reaches the calling hot-fix code unchanged
// (Kestrel.HostFailure.Check on the managed side); nothing is logged here.
template <class Fn> auto Guarded(Fn&& fn) -> decltype(fn()) {
    // After a throw the caller receives a value-initialised result (nullptr, 0 or false) while the
    // failure waits to be taken. A status of 0 therefore means "done" only when no failure is
    // pending.
    return HostFailure::Guard(std::forward<Fn>(fn));
}

// An unset reference reaches Wrap as nullptr; only a thrown exception leaves a pending failure.
ManagedObject* Main_GetReference(ManagedString* name) {
    return Guarded([&] { return engine::mono::Wrap(HotFixHost::Reference(engine::mono::ToUtf8(name))); });
}

ManagedObject* Main_LoadAsset(int kind, ManagedString* address) {
    // The return type is spelled out because the lambda returns both nullptr and a ManagedObject*,
    // which cannot be deduced together.
    return Guarded([&]() -> ManagedObject* {
        HotFixFacade* root = HotFixHost::Root();
        if (!root)
            return nullptr;
        // kind must follow the declared order of AssetKind: 0 asks for a Template, 1 for a Sprite,
        // 5 for an AudioClip. Reordering that enum changes what managed callers get.
        return engine::mono::Wrap(
            root->LoadAsset(static_cast<HotFixHost::AssetKind>(kind), engine::mono::ToUtf8(address)));
    });
}

void Main_ReleaseResLoader() {
    Guarded([&] {
        if (HotFixFacade* root = HotFixHost::Root())
            root->ReleaseResLoader();
    });
}

// Status 0 done, 1 not available, 2 invalid cast (the managed side throws).
int Main_InitWebSocket(ManagedString* address, ManagedObject* connected, ManagedObject* disconnected) {
    return Guarded([&] {
        HotFixFacade* root = HotFixHost::Root();
        if (!root)
            return 1;
        // The cast error is caught here, before Guard could see it, so it is reported as status 2
        // with no pending failure. Other exceptions pass on to Guard.
        try {
            // A managed null becomes an empty std::function. Both callbacks are converted before
            // ConnectGameServer is called, so a wrong signature in either one leaves the
            // connection untouched.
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

ManagedBool Main_SendMsg(ManagedObject* bytes) {
    return Guarded([&] {
        HotFixFacade* root = HotFixHost::Root();
        // False covers both a missing root and a root that refuses; without a root the bytes are
        // not converted at all.
        return root && root->SendToGameServer(engine::mono::ToBytes(bytes));
    });
}

// Uses the same status numbers as Main_InitWebSocket.
int Main_SetOnApplicationPause(ManagedObject* callback) {
    return Guarded([&] {
        HotFixFacade* root = HotFixHost::Root();
        if (!root)
            return 1;
        try {
            // A null callback is handed on as an empty function, which replaces the call to the
            // converter; it is not treated as an error.
            if (!root->SetOnApplicationPause(callback ? Converters::ToBoolAction(callback) : nullptr))
                return 1;
        } catch (const InvalidCastError& e) {
            engine::Log::Error(fmt::format("Main.onApplicationPause: {}", e.what()));
            return 2;
        }
        return 0;
    });
}

void Main_DoFrameTask(ManagedObject* task) {
    // The task handle is dropped, so hot-fix code gets nothing back through which to stop the
    // task.
    Guarded([&] { HotFixHost::DoFrameTask(task); });
}

int Main_CreateGO(ManagedString* address, int parent, float x, float y, float z) {
    return Guarded([&] {
        // Scene objects cross the boundary as instance ids. An id that finds nothing, or something
        // other than a Transform, gives a null parent, and the object is still created.
        auto* p = dynamic_cast<engine::Transform*>(engine::Object::FindByInstanceId(parent));
        engine::GameObject* go = HotFixHost::CreateGO(engine::mono::ToUtf8(address), p, {x, y, z});
        // 0 tells the managed side that no object was made; it is also the result after an
        // exception.
        return go ? go->GetInstanceID() : 0;
    });
}

ManagedBool Main_AddCamera(int camera) {
    return Guarded([&] {
        // An id that is not a camera becomes nullptr here, which HotFixHost::AddCamera answers
        // with false.
        return HotFixHost::AddCamera(dynamic_cast<engine::Camera*>(engine::Object::FindByInstanceId(camera)));
    });
}

void Main_CopyStringToZTB(ManagedString* text) {
    Guarded([&] { HotFixHost::CopyStringToZTB(engine::mono::ToUtf8(text)); });
}

void Main_OnAnimationEvent(ManagedString* text) {
    // The text makes a round trip: it comes from managed code and is forwarded to the entry type's
    // AnimationEventLogic.
    Guarded([&] { HotFixHost::onAnimationEventHandler(engine::mono::ToUtf8(text)); });
}

} // namespace

void HotFixHost::RegisterHostBindings() {
    static bool done = false;
    if (done)
        return;
    // Set before the registrations run, so a second call returns at once.
    done = true;
    // Host component types hot-fix code adds and gets by name.
    engine::RegisterGfxComponents();
    DefaultNamespace::RegisterHotFixBehaviourAdapter();
    engine::mono::RegisterEngineBindings();
    RegisterUIBindings();
    RegisterNetBindings();
    RegisterMediaBindings();
    HostFailure::RegisterBindings();
    // Routines started through the engine's own hook run on the same adaptor as Main's frame
    // tasks, so what they yield is interpreted the same way.
    engine::mono::Hooks().startTask = [](engine::Component* owner, ManagedObject* routine) {
        EnumeratorAdaptor::Start(owner, routine);
    };
    // The runtime binds these by text and calls them without checking the signature, so a name or
    // parameter changed in the managed declaration must be changed here as well.
    engine::mono::RegisterInternalCalls({
        {"Main::Internal_GetReference", &Main_GetReference},
        {"Main::Internal_LoadAsset", &Main_LoadAsset},
        {"Main::Internal_ReleaseResLoader", &Main_ReleaseResLoader},
        {"Main::Internal_InitWebSocket", &Main_InitWebSocket},
        {"Main::Internal_SendMsg", &Main_SendMsg},
        {"Main::Internal_SetOnApplicationPause", &Main_SetOnApplicationPause},
        {"Main::Internal_DoFrameTask", &Main_DoFrameTask},
        {"Main::Internal_CreateGO", &Main_CreateGO},
        {"Main::Internal_AddCamera", &Main_AddCamera},
        {"Main::Internal_CopyStringToZTB", &Main_CopyStringToZTB},
        {"Main::Internal_OnAnimationEvent", &Main_OnAnimationEvent},
    });
}
