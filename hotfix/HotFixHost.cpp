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

namespace {

struct HostState {
    engine::Ref<engine::Component> main;
    std::map<std::string, engine::Ref<engine::Object>> references;
    engine::Ref<engine::Camera> baseCamera;
    HotFixHost::Services services;
};

HostState& State() {
    static HostState s;
    return s;
}

engine::mono::Value CallEntry(const char* method, const std::vector<engine::mono::Value>& args = {}) {
    return engine::mono::Runtime::CallStatic(HotFixHost::kEntryType, method, args);
}

} // namespace

void HotFixHost::SetMain(engine::Component* main) {
    State().main = main;
}
engine::Component* HotFixHost::MainComponent() {
    return State().main.Get();
}
engine::GameObject* HotFixHost::MainObject() {
    engine::Component* c = MainComponent();
    return c ? c->gameObject() : nullptr;
}

void HotFixHost::SetReference(const std::string& name, engine::Object* object) {
    State().references[name] = object;
}

engine::Object* HotFixHost::Reference(const std::string& name) {
    if (name == "gameObject")
        return MainObject();
    auto it = State().references.find(name);
    return it == State().references.end() ? nullptr : it->second.Get();
}

void HotFixHost::SetBaseCamera(engine::Camera* camera) {
    State().baseCamera = camera;
}
engine::Camera* HotFixHost::BaseCamera() {
    return State().baseCamera.Get();
}

HotFixHost::Services& HotFixHost::services() {
    return State().services;
}

std::string HotFixHost::DevelopmentFolder() {
    if (const char* dir = std::getenv("KESTREL_HOTFIX_DEV_DIR"); dir && *dir)
        return dir;
    return engine::Paths::PackagedPath();
}

engine::Task HotFixHost::LoadDevelopment(std::shared_ptr<engine::mono::Domain> domain, std::string folder) {
    engine::mono::Bytes images[2];
    const std::string names[2] = {kDllName, kPdbName};
    for (int i = 0; i < 2; ++i) {
        const std::string address = folder + "/" + names[i];
        std::string error;
        if (auto& fetch = services().fetch) {
            if (!fetch(address, images[i], error))
                engine::Log::Error(error + "url:" + address);
            continue;
        }
        auto request = engine::WebRequest::Get(address);
        request->Send();
        co_await engine::WaitFor(request);
        if (request->Result() != engine::WebRequestResult::Success)
            engine::Log::Error(request->Error() + "url:" + address);
        else
            images[i] = request->Data();
    }
    LoadAndEnter(*domain, images[0], images[1]);
}

void HotFixHost::LoadAndEnter(engine::mono::Domain& domain, const engine::mono::Bytes& dll,
                              const engine::mono::Bytes& pdb) {
    domain.LoadAssembly(dll, pdb, kDllName);
    InitializeInterpreter::Run(domain);
    OnHotFixLoaded();
}

void HotFixHost::OnHotFixLoaded() {
    engine::Log::Info("启动 HotFix_Main");
    if (services().warmUpShaders)
        services().warmUpShaders();
    if (services().createWebSocket)
        services().createWebSocket();
    CallEntry("init", {engine::mono::Wrap(MainObject())});
    engine::Log::Info("启动 HotFix_Main 完成");
}

engine::Task HotFixHost::WaitForDebug() {
    co_await engine::WaitUntil([] { return engine::mono::Runtime::DebuggerAttached(); });
    co_await engine::WaitSeconds(1);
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
    if (!MainComponent())
        return;
    CallEntry("AnimationEventLogic", {text});
}

engine::TaskHandle HotFixHost::DoFrameTask(MonoObject* enumerator) {
    return EnumeratorAdaptor::Start(MainComponent(), enumerator);
}

engine::GameObject* HotFixHost::CreateGO(const std::string& address, engine::Transform* parent,
                                         engine::Vector3 position) {
    auto& instantiate = services().instantiateTemplate;
    engine::GameObject* go = instantiate ? instantiate(address) : nullptr;
    if (!go)
        return nullptr;
    engine::Transform* t = go->transform();
    t->SetPosition(position);
    t->SetRotation(engine::Quaternion::Identity());
    t->SetParent(parent, true);
    t->SetLocalScale({1, 1, 1});
    return go;
}

void HotFixHost::DestroyGO(engine::GameObject* go) {
    engine::Object::Destroy(go);
}

bool HotFixHost::AddCamera(engine::Camera* camera) {
    engine::Camera* base = BaseCamera();
    if (!camera || !base)
        return false;
    PutFirst(base->cameraStack, engine::Ref<engine::Camera>(camera));
    return true;
}

void HotFixHost::CopyStringToZTB(const std::string& text) {
    engine::Clipboard::SetText(text);
}
