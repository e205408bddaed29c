/*
 * Loads the hot-fix assembly, enters it and passes calls between it and the root component.
 * LoadDevelopment fetches the two images and gives them to LoadAndEnter, which loads them, runs
 * the registrations and calls OnHotFixLoaded; WaitForDebug reaches the same entry without loading.
 * All of them share one HostState, whose facade pointer is used only while the root's component
 * still exists. SetMain should therefore come before the entry, or the root's preparation is
 * skipped and "init" gets no scene object.
 */
#include "hotfix/HotFixHost.h"

#include "engine/core/Clipboard.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Runtime.h"
#include "engine/net/WebRequest.h"
#include "hotfix/EnumeratorAdaptor.h"
#include "hotfix/InitializeInterpreter.h"

#include <cstdlib>

#include <fmt/format.h>

namespace {

struct HostState {
    HotFixFacade* root = nullptr;
    // Tells whether root still exists.
    engine::Ref<engine::Component> rootComponent;
    HotFixHost::Fetch fetch;
    std::function<bool()> debuggerAttached;
};

HostState& State() {
    static HostState s;
    return s;
}

// Shared by the forwarders; the result is ignored by each of them.
engine::mono::Value CallEntry(const char* method, const std::vector<engine::mono::Value>& args = {}) {
    return engine::mono::Runtime::CallStatic(HotFixHost::kEntryType, method, args);
}

} // namespace

void HotFixHost::SetMain(HotFixFacade* main) {
    State().root = main;
    // The facade is a raw pointer, so this reference is what shows when it has become invalid. A
    // facade whose HostComponent is null counts as no root.
    State().rootComponent = main ? main->HostComponent() : nullptr;
}

HotFixFacade* HotFixHost::Root() {
    HostState& s = State();
    return s.rootComponent ? s.root : nullptr;
}

engine::Component* HotFixHost::MainComponent() {
    return State().rootComponent.Get();
}

engine::GameObject* HotFixHost::MainObject() {
    engine::Component* c = MainComponent();
    return c ? c->gameObject() : nullptr;
}

engine::Object* HotFixHost::Reference(const std::string& name) {
    // Answered here and not passed on, so a root cannot give this name another meaning.
    if (name == "gameObject")
        return MainObject();
    HotFixFacade* root = Root();
    return root ? root->Reference(name) : nullptr;
}

void HotFixHost::SetFetch(Fetch fetch) {
    State().fetch = std::move(fetch);
}

std::optional<std::string> HotFixHost::CallStaticText(std::string_view typeName, std::string_view method) {
    engine::mono::Value v = engine::mono::Runtime::CallStatic(typeName, method, {});
    // A string comes back unchanged and the integer 7 as "7". Any other result type gives nullopt,
    // just like a missing method.
    if (v.Is<std::string>())
        return v.As<std::string>();
    if (v.Is<int32_t>())
        return std::to_string(v.As<int32_t>());
    return std::nullopt;
}

std::string HotFixHost::DevelopmentFolder() {
    // A variable that is set but empty is treated as unset.
    if (const char* dir = std::getenv("KESTREL_HOTFIX_DEV_DIR"); dir && *dir)
        return dir;
    return engine::Paths::PackagedPath();
}

// domain and folder are taken by value so that the coroutine frame owns them across the web
// requests.
engine::Task HotFixHost::LoadDevelopment(std::shared_ptr<engine::mono::Domain> domain, std::string folder) {
    engine::mono::Bytes images[2];
    // The order fixes the slots: images[0] is the assembly and images[1] its symbols, as
    // LoadAndEnter expects them.
    const std::string names[2] = {kDllName, kPdbName};
    for (int i = 0; i < 2; ++i) {
        const std::string address = folder + "/" + names[i];
        std::string error;
        // With a replacement installed the loop never suspends on a request.
        if (auto& fetch = State().fetch) {
            if (!fetch(address, images[i], error))
                engine::Log::Error(error + "url:" + address);
            continue;
        }
        auto request = engine::WebRequest::Get(address);
        request->Send();
        co_await engine::WaitFor(request);
        // A failed request leaves its image empty. For the symbols that is acceptable; an empty
        // assembly goes on to LoadAssembly.
        if (request->Result() != engine::WebRequestResult::Success)
            engine::Log::Error(request->Error() + "url:" + address);
        else
            images[i] = request->Data();
    }
    LoadAndEnter(*domain, images[0], images[1]);
}

void HotFixHost::LoadAndEnter(engine::mono::Domain& domain, const engine::mono::Bytes& dll,
                              const engine::mono::Bytes& pdb) {
    // A throw here skips both the registrations and the entry. The registrations come second
    // because hot-fix code starts running in the step after them.
    domain.LoadAssembly(dll, pdb, kDllName);
    InitializeInterpreter::Run(domain);
    OnHotFixLoaded();
}

bool HotFixHost::OnHotFixLoaded() {
    engine::Log::Info("启动 HotFix_Main");
    // Runs before "init" is looked up, so the root has been prepared even when the entry then
    // fails.
    if (HotFixFacade* root = Root())
        root->OnEntering();
    // The entry is searched in the current domain, not in the one given to LoadAndEnter, so the
    // two must be the same.
    engine::mono::Domain* domain = engine::mono::Runtime::CurrentDomain();
    // The 1 is the parameter count: an "init" without parameters is not found.
    engine::mono::Method init = domain ? domain->FindStatic(kEntryType, "init", 1) : engine::mono::Method();
    if (!init) {
        engine::Log::Error(
            fmt::format("启动 HotFix_Main 失败: the hot-fix assembly has no static {}.init(GameObject); "
                        "the game was not entered",
                        kEntryType));
        return false;
    }
    bool failed = false;
    init.Invoke(nullptr, {engine::mono::Wrap(MainObject())}, &failed);
    if (failed) {
        // The exception itself was logged with its stack at the boundary.
        engine::Log::Error(fmt::format("启动 HotFix_Main 失败: {}.init threw", kEntryType));
        return false;
    }
    engine::Log::Info("启动 HotFix_Main 完成");
    return true;
}

void HotFixHost::SetDebuggerProbe(std::function<bool()> attached) {
    State().debuggerAttached = std::move(attached);
}

engine::Task HotFixHost::WaitForDebug() {
    co_await engine::WaitUntil([] {
        // Read again at each poll, so a probe set during the wait takes effect.
        const auto& probe = State().debuggerAttached;
        return probe ? probe() : engine::mono::Runtime::DebuggerAttached();
    });
    co_await engine::WaitSeconds(1);
    // Only enters: the assembly must already be loaded and registered by now.
    OnHotFixLoaded();
}

void HotFixHost::recMsgHandler(const engine::mono::Bytes& message) {
    CallEntry("recMsgHandler", {message});
}
void HotFixHost::ZegoZBLoginRoom() {
    CallEntry("zegoZBLoginRoomHandler");
}
void HotFixHost::ZegoGZLoginRoom() {
    CallEntry("zegoGZLoginRoomHandler");
}

void HotFixHost::onAnimationEventHandler(const std::string& text) {
    // Unlike the other forwarders, this one drops the event once the root component is gone.
    if (!MainComponent())
        return;
    CallEntry("AnimationEventLogic", {text});
}

engine::TaskHandle HotFixHost::DoFrameTask(engine::mono::ManagedObject* enumerator) {
    // Without a root component the adaptor starts nothing and returns an empty handle.
    return EnumeratorAdaptor::Start(MainComponent(), enumerator);
}

engine::GameObject* HotFixHost::CreateGO(const std::string& address, engine::Transform* parent,
                                         engine::Vector3 position) {
    HotFixFacade* root = Root();
    engine::GameObject* go = root ? root->InstantiateTemplate(address) : nullptr;
    if (!go)
        return nullptr;
    engine::Transform* t = go->transform();
    // Position and rotation are set before the parent is attached, so they are not given relative
    // to it.
    t->SetPosition(position);
    t->SetRotation(engine::Quaternion::Identity());
    t->SetParent(parent, true);
    // Set last, so the scale is 1 relative to the parent whatever attaching did to it: under a
    // parent scaled by 2 the object appears at 2.
    t->SetLocalScale({1, 1, 1});
    return go;
}

void HotFixHost::DestroyGO(engine::GameObject* go) {
    engine::Object::Destroy(go);
}

bool HotFixHost::AddCamera(engine::Camera* camera) {
    HotFixFacade* root = Root();
    engine::Camera* base = root ? root->BaseCamera() : nullptr;
    if (!camera || !base)
        return false;
    // The newest camera leads: adding C to a stack of A, B gives C, A, B.
    PutFirst(base->cameraStack, engine::Ref<engine::Camera>(camera));
    return true;
}

void HotFixHost::CopyStringToZTB(const std::string& text) {
    engine::Clipboard::SetText(text);
}
