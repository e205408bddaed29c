// Main's hot-fix members: starting the runtime, the load task, the registrations, the
// entry, the forwarders into hot-fix code and the facade hot-fix code reaches through
// the managed Main.
#include "launcher/Main.h"

#include "engine/content/ContentAssets.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/mono/Domain.h"
#include "engine/mono/Runtime.h"
#include "engine/ui/UILabel.h"
#include "hotfix/ComponentRedirections.h"
#include "hotfix/EffectBindings.h"
#include "hotfix/HotFixHost.h"
#include "hotfix/InitializeInterpreter.h"
#include "hotfix/PlatformBindings.h"
#include "hotfix/ServiceBindings.h"
#include "launcher/LauncherBindings.h"
#include "launcher/SceneRefs.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "resources/ResLoader.h"

#include <filesystem>

void Main::StartHotFixRuntime() {
    HotFixHost::RegisterHostBindings();
    RegisterLauncherBindings();
    ServiceBindings::Register();
    RegisterEffectBindings();
    RegisterPlatformBindings();
    // The debugger agent listens (127.0.0.1:56000) only when KESTREL_MONO_DEBUGGER asks.
    engine::mono::Runtime::Initialize();
}

engine::Object* Main::Reference(const std::string& name) {
    if (name == "CombatRoot")
        return CombatRoot.Get();
    if (name == "ObjectPool")
        return ObjectPool.Get();
    if (name == "GlobalVolume")
        return GlobalVolume.Get();
    if (name == "combatCamera")
        return combatCamera.Get();
    if (name == "startBack")
        return startBack.Get();
    if (name == "videoMask")
        return videoMask.Get();
    if (name == "matGray")
        return matGray.get();
    return nullptr;
}

engine::Camera* Main::BaseCamera() {
    engine::GameObject* base = baseCamera.Get();
    return base ? base->GetComponent<engine::Camera>() : nullptr;
}

engine::Object* Main::LoadAsset(AssetKind kind, const std::string& address) {
    switch (kind) {
    case AssetKind::Template:
        return ResLoad(address);
    case AssetKind::Sprite:
        return ResSpriteLoad(address);
    case AssetKind::Texture:
        return ResTextureLoad(address);
    case AssetKind::Skeleton:
        return ResSkeletonLoad(address);
    case AssetKind::Animation:
        return ResAnimationLoad(address);
    case AssetKind::AudioClip:
        return ResAudioClipLoad(address);
    }
    return nullptr;
}

engine::GameObject* Main::InstantiateTemplate(const std::string& address) {
    engine::Prefab* prefab = ResLoad(address);
    return prefab ? prefab->Instantiate(nullptr) : nullptr;
}

bool Main::SetOnApplicationPause(std::function<void(bool)> callback) {
    onApplicationPause = std::move(callback);
    return true;
}

void Main::OnEntering() {
    WarmUpShaders();
    CreateGameWebSocket();
}

void Main::WarmUpShaders() {
    if (!resLoader)
        resLoader = std::make_shared<CoolFramework::ResLoader>();
    // A build without the collection simply compiles shaders on first use; the built-in
    // loader would log the miss, so look before loading.
    std::error_code ec;
    if (!std::filesystem::exists(
            engine::Resources::Root() + "/Custom/Shaders/NewShaderVariants.shadervariants", ec))
        return;
    try {
        auto* variants = resLoader->LoadSync<engine::ShaderVariantCollection>(
            "resources://Custom/Shaders/NewShaderVariants");
        if (variants)
            variants->WarmUp();
    } catch (const std::exception&) {
        // A collection that does not load is skipped the same way.
    }
}

engine::Task Main::LoadHotFixAssembly() {
    // The previous domain, if any, unloads when the new one replaces it.
    appdomain = engine::mono::Domain::Create("HotFix_Kestrel");
    HotFixHost::SetMain(this);
    if (!DataManager::UseLocalRes) {
        // Version lines, first-start copy and the patch check; the patch loop hands the
        // assembly over through LoadAssemblyImage.
        co_await LauncherLoadStep();
        co_return;
    }
    CoolFramework::HotLoadManager::Init();
    if (!ReadLocalVersion())
        co_return;
    launcher::SetText(localVerLabel, "Ver " + CoolFramework::HotLoadManager::LocalVersion.version);
    launcher::SetText(banbenLab, "App " + DataManager::ApkVersion());
    co_await HotFixHost::LoadDevelopment(appdomain, HotFixHost::DevelopmentFolder());
}

void Main::LoadAssemblyImage() {
    if (!appdomain)
        appdomain = engine::mono::Domain::Create("HotFix_Kestrel");
    HotFixHost::SetMain(this);
    HotFixHost::LoadAndEnter(*appdomain, fs, p);
}

std::string Main::EnterAssembly() {
    if (!appdomain)
        appdomain = engine::mono::Domain::Create("HotFix_Kestrel");
    HotFixHost::SetMain(this);
    try {
        appdomain->LoadAssembly(fs, p, CoolFramework::HotLoadManager::dllName);
    } catch (const std::exception& e) {
        engine::Log::Error(
            fmt::format("{}: cannot be loaded: {}", CoolFramework::HotLoadManager::dllName, e.what()));
        return fmt::format("the hot-fix assembly cannot be loaded ({})", e.what());
    }
    InitializeInterpreter::Run(*appdomain);
    return HotFixHost::OnHotFixLoaded() ? std::string() : "HotFix_Main.init did not complete";
}

void Main::InitializeInterpreter() {
    if (appdomain)
        InitializeInterpreter::Run(*appdomain);
}

void Main::SetupAddComponentRedirection() {
    if (appdomain)
        ComponentRedirections::SetupAddComponentRedirection(*appdomain);
}

void Main::SetupGetComponentRedirection() {
    if (appdomain)
        ComponentRedirections::SetupGetComponentRedirection(*appdomain);
}

void Main::OnHotFixLoaded() {
    HotFixHost::SetMain(this);
    HotFixHost::OnHotFixLoaded();
}

void Main::recMsgHandler(std::vector<uint8_t> bytes) {
    HotFixHost::recMsgHandler(bytes);
}
void Main::ZegoZBLoginRoom() {
    HotFixHost::ZegoZBLoginRoom();
}
void Main::ZegoGZLoginRoom() {
    HotFixHost::ZegoGZLoginRoom();
}

engine::Task Main::WaitForDebug() {
    // The host waits for the debugger, then enters with this Main as the facade.
    HotFixHost::SetMain(this);
    co_await HotFixHost::WaitForDebug();
}
