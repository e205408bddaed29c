// Main's hot-fix members: installing the runtime into Main's hooks, the load task,
// the registrations, the entry and the forwarders into hot-fix code.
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
#include "hotfix/HotFixHost.h"
#include "hotfix/InitializeInterpreter.h"
#include "hotfix/LauncherBindings.h"
#include "hotfix/PlatformBindings.h"
#include "hotfix/ServiceBindings.h"
#include "launcher/CoolTool.h"
#include "launcher/DataManager.h"
#include "launcher/HotLoadManager.h"
#include "net/GameWebSocket.h"
#include "resources/ResLoader.h"
#include "ui/AnimationEventUI.h"

#include <filesystem>

namespace {

// The label reference may be empty, in which case the text is dropped.
void SetLabel(const engine::Ref<engine::UILabel>& label, const std::string& text) {
    if (auto* l = label.Get())
        l->SetText(text);
}

// Main's scene references as hot-fix code reads them.
void PublishReferences(Main& main) {
    // These are raw pointers taken at this moment, not live links. That is why the references are
    // published again before each load and before OnHotFixLoaded is forwarded: an object replaced
    // in the scene becomes visible to hot-fix code only after another call.
    HotFixHost::SetMain(&main);
    HotFixHost::SetReference("CombatRoot", main.CombatRoot.Get());
    HotFixHost::SetReference("ObjectPool", main.ObjectPool.Get());
    HotFixHost::SetReference("GlobalVolume", main.GlobalVolume.Get());
    HotFixHost::SetReference("combatCamera", main.combatCamera.Get());
    HotFixHost::SetReference("startBack", main.startBack.Get());
    HotFixHost::SetReference("videoMask", main.videoMask.Get());
    HotFixHost::SetReference("matGray", main.matGray.get());
    engine::GameObject* base = main.baseCamera.Get();
    // Hot-fix code gets the camera component, not the object that carries it, and null when the
    // scene has no base camera.
    HotFixHost::SetBaseCamera(base ? base->GetComponent<engine::Camera>() : nullptr);
}

} // namespace

// Connects the launcher to the hot-fix runtime: registers the internal calls, starts the runtime,
// then fills the hooks and service callbacks. The callbacks installed here capture nothing. Those
// that need Main either receive it as an argument or ask Main::Instance() on each call, so they
// stay valid when Main is gone and then do nothing or return null.
void Main::InstallHotFixHost() {
    HotFixHost::RegisterHostBindings();
    RegisterLauncherBindings();
    ServiceBindings::Register();
#ifdef KESTREL_HOTFIX_PLATFORM
    RegisterPlatformBindings();
#endif
    // The debugger agent listens (127.0.0.1:56000) only when KESTREL_MONO_DEBUGGER asks.
    engine::mono::Runtime::Initialize();
    // The lambda is not a coroutine itself. It returns the task made by LoadHotFixAssembly, and
    // the hook's caller awaits that.
    hooks().loadHotFixAssembly = [](Main& main) { return main.LoadHotFixAssembly(); };
    hooks().loadAssemblyImage = [](Main& main) { main.LoadAssemblyImage(); };
    // The pointer is borrowed from Main's shared pointer. createWebSocket may replace the socket,
    // so ask again for each use instead of keeping the result.
    ServiceBindings::currentWebSocket = []() -> GameWebSocket* {
        Main* main = Main::Instance();
        return main ? main->gameWebSocket.get() : nullptr;
    };
    // Animation events with a text parameter go to hot-fix code while Main exists.
    CoolFramework::AnimationEventUI::SetRootHandler([](const std::string& text) {
        if (Main* main = Main::Instance())
            main->onAnimationEventHandler(text);
    });
    // The exception report asks hot-fix code for the player's id and token by name.
    GameWebSocket::CallHotFix = [](std::string_view type,
                                   std::string_view method) -> std::optional<std::string> {
        // Only strings and 32-bit integers count as an answer. An integer id such as 42 is
        // returned as the text "42"; any other result, including none, becomes nullopt.
        engine::mono::Value v = engine::mono::Runtime::CallStatic(type, method, {});
        if (v.Is<std::string>())
            return v.As<std::string>();
        if (v.Is<int32_t>())
            return std::to_string(v.As<int32_t>());
        return std::nullopt;
    };
    auto& s = HotFixHost::services();
    s.instantiateTemplate = [](const std::string& address) -> engine::GameObject* {
        Main* main = Main::Instance();
        engine::Prefab* prefab = main ? main->ResLoad(address) : nullptr;
        return prefab ? prefab->Instantiate(nullptr) : nullptr;
    };
    s.loadAsset = [](HotFixHost::AssetKind kind, const std::string& address) -> engine::Object* {
        Main* main = Main::Instance();
        if (!main)
            return nullptr;
        // The kind selects the typed loader, and the result goes back as the common Object base. A
        // new AssetKind needs its own case here, or it falls out of the switch and gives null.
        switch (kind) {
        case HotFixHost::AssetKind::Template:
            return main->ResLoad(address);
        case HotFixHost::AssetKind::Sprite:
            return main->ResSpriteLoad(address);
        case HotFixHost::AssetKind::Texture:
            return main->ResTextureLoad(address);
        case HotFixHost::AssetKind::Skeleton:
            return main->ResSkeletonLoad(address);
        case HotFixHost::AssetKind::Animation:
            return main->ResAnimationLoad(address);
        case HotFixHost::AssetKind::AudioClip:
            return main->ResAudioClipLoad(address);
        }
        return nullptr;
    };
    s.releaseResLoader = [] {
        if (Main* main = Main::Instance())
            main->ReleaseResLoader();
    };
    // createWebSocket has to run first. Without a socket the request is dropped and neither
    // callback is ever called.
    s.initWebSocket = [](const std::string& address, std::function<void()> connected,
                         std::function<void()> disconnected) {
        Main* main = Main::Instance();
        if (main && main->gameWebSocket)
            main->gameWebSocket->WebSocketInit(address, std::move(connected), std::move(disconnected));
    };
    s.sendMsg = [](engine::mono::Bytes bytes) {
        Main* main = Main::Instance();
        // Sending is a task run by Main, so the caller gets no result from this call. Without a
        // socket the bytes are dropped.
        if (main && main->gameWebSocket)
            main->StartTask(main->gameWebSocket->sendMsgToServe(std::move(bytes)), "sendMsgToServe");
    };
    s.setOnApplicationPause = [](std::function<void(bool)> fn) {
        if (Main* main = Main::Instance())
            main->onApplicationPause = std::move(fn);
    };
    s.warmUpShaders = [] {
        Main* main = Main::Instance();
        if (!main)
            return;
        // The loader is created on demand and kept in Main, so later loads use the same one.
        if (!main->resLoader)
            main->resLoader = std::make_shared<CoolFramework::ResLoader>();
        // A build without the collection simply compiles shaders on first use; the
        // built-in loader would log the miss, so look before loading.
        std::error_code ec;
        if (!std::filesystem::exists(
                engine::Resources::Root() + "/Custom/Shaders/NewShaderVariants.shadervariants", ec))
            return;
        try {
            auto* variants = main->resLoader->LoadSync<engine::ShaderVariantCollection>(
                "resources://Custom/Shaders/NewShaderVariants");
            if (variants)
                variants->WarmUp();
        } catch (const std::exception&) {
            // A collection that does not load is skipped the same way.
        }
    };
    s.createWebSocket = [] {
        Main* main = Main::Instance();
        if (!main)
            return;
        // Main gives up its share of an earlier socket here. The new one is not connected yet:
        // initWebSocket does that, by which time the message handler below is already set.
        main->gameWebSocket = std::make_shared<GameWebSocket>();
        main->gameWebSocket->recMsgHandler = [](std::vector<uint8_t> bytes) {
            // Main is looked up for each message, so one that arrives after Main has gone is
            // discarded.
            if (Main* m = Main::Instance())
                m->recMsgHandler(std::move(bytes));
        };
    };
}

// Loads hot-fix code by one of two routes, chosen by UseLocalRes: the launcher's update step when
// it is off, the development folder when it is on. Both start from a fresh domain with the scene
// references published, so that hot-fix code can read them from its first call.
engine::Task Main::LoadHotFixAssembly() {
    // The previous domain, if any, unloads when the new one replaces it.
    appdomain = engine::mono::Domain::Create("HotFix_Kestrel");
    PublishReferences(*this);
    if (!DataManager::UseLocalRes) {
        // Version lines, first-start copy and the patch check; the patch loop hands the
        // assembly over through LoadAssemblyImage.
        co_await LauncherLoadStep();
        co_return;
    }
    // The local route does not run LauncherLoadStep, so the paths, the version record and the two
    // version labels are handled here.
    CoolFramework::HotLoadManager::Init();
    std::error_code ec;
    // A missing version file is not an error. LocalVersion then keeps the value it had, and the
    // label shows that.
    if (std::filesystem::exists(CoolFramework::HotLoadManager::versionPath, ec))
        CoolFramework::HotLoadManager::LocalVersion =
            CoolFramework::VersionConfig::FromJson(CoolFramework::CoolTool::ReadFile(
                CoolFramework::HotLoadManager::versionPath, CoolFramework::TextEncoding::UTF8));
    SetLabel(localVerLabel, "Ver " + CoolFramework::HotLoadManager::LocalVersion.version);
    SetLabel(banbenLab, "App " + DataManager::ApkVersion());
    co_await HotFixHost::LoadDevelopment(appdomain, HotFixHost::DevelopmentFolder());
}

// Called by the patch loop through the loadAssemblyImage hook. The domain normally exists from
// LoadHotFixAssembly; it is created here only when there is none, so an existing domain is kept.
void Main::LoadAssemblyImage() {
    if (!appdomain)
        appdomain = engine::mono::Domain::Create("HotFix_Kestrel");
    // The references are published again because scene objects may have changed while the update
    // ran, and LoadAndEnter goes on into hot-fix code.
    PublishReferences(*this);
    HotFixHost::LoadAndEnter(*appdomain, fs, p);
}

// Does nothing before a domain exists. Each call starts the registrations over, since Run clears
// the earlier ones.
void Main::InitializeInterpreter() {
    if (appdomain)
        InitializeInterpreter::Run(*appdomain);
}

// InitializeInterpreter::Run installs this redirection too. This member and the next one apply a
// single redirection to the current domain without touching the delegate signatures.
void Main::SetupAddComponentRedirection() {
    if (appdomain)
        ComponentRedirections::SetupAddComponentRedirection(*appdomain);
}

void Main::SetupGetComponentRedirection() {
    if (appdomain)
        ComponentRedirections::SetupGetComponentRedirection(*appdomain);
}

// Publishing comes first so that the hot-fix handler finds current references.
void Main::OnHotFixLoaded() {
    PublishReferences(*this);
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

// Waits without a time limit until a debugger is attached, then one more second, and only then
// reports the hot-fix code as loaded. If no debugger ever attaches, OnHotFixLoaded is not called
// from here.
engine::Task Main::WaitForDebug() {
    co_await engine::WaitUntil([] { return engine::mono::Runtime::DebuggerAttached(); });
    co_await engine::WaitSeconds(1);
    OnHotFixLoaded();
}
