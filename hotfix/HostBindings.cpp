// Internal calls behind the managed Main of the host API assembly.
#include "hotfix/HotFixHost.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxComponents.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Runtime.h"
#include "hotfix/EnumeratorAdaptor.h"
#include "hotfix/HotFixBehaviourAdapter.h"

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

int Main_GetReference(MonoString* name) {
    engine::GameObject* go = HotFixHost::Reference(engine::mono::ToUtf8(name));
    return go ? go->GetInstanceID() : 0;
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
    engine::mono::Hooks().startTask = [](engine::Component* owner, MonoObject* routine) {
        EnumeratorAdaptor::Start(owner, routine);
    };
    using engine::mono::Runtime;
    Runtime::AddInternalCall("Main::Internal_GetReference",
                             reinterpret_cast<const void*>(&Main_GetReference));
    Runtime::AddInternalCall("Main::Internal_DoFrameTask", reinterpret_cast<const void*>(&Main_DoFrameTask));
    Runtime::AddInternalCall("Main::Internal_CreateGO", reinterpret_cast<const void*>(&Main_CreateGO));
    Runtime::AddInternalCall("Main::Internal_AddCamera", reinterpret_cast<const void*>(&Main_AddCamera));
    Runtime::AddInternalCall("Main::Internal_CopyStringToZTB",
                             reinterpret_cast<const void*>(&Main_CopyStringToZTB));
    Runtime::AddInternalCall("Main::Internal_OnAnimationEvent",
                             reinterpret_cast<const void*>(&Main_OnAnimationEvent));
}
