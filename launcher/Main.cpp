#include "launcher/Main.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/mono/Runtime.h"
#include "engine/ui/UIEventListener.h"
#include "hotfix/HotFixHost.h"
#include "launcher/SceneRefs.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/UpdateChain.h"
#include "livevideo/ZegoUtils.h"
#include "ui/AnimationEventUI.h"
#include "ui/CommonObjectPool.h"

#include <filesystem>

using CoolFramework::HotLoadManager;
using launcher::SetActive;

Main::~Main() {
    // A destroyed start scene must not leave a dangling instance or handler behind.
    if (m_bound)
        UnbindFromSubsystems();
    // A newer Main may have set instance to itself already; its pointer must stay.
    if (instance == this)
        instance = nullptr;
}

void Main::Start() {
    SetActive(PopUpGo, false);
    if (auto* btn = PopUpBtn.Get())
        engine::UIEventListener::Get(btn)->onClick = [this](engine::GameObject* go) { onClosePopUp(go); };
    CommonObjectPool::PoolDic.clear();
    auto shader = engine::Shader::Find("Custom/MaskGray2");
    if (!shader)
        shader = engine::Shader::Find("Hidden/Error");
    if (shader)
        matGray = std::make_shared<engine::Material>(shader, "matGray");
    SetActive(Progress, false);
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    instance = this;
    BindToSubsystems();
    if (DataManager::UseLocalRes)
        LogGameServer();
    FitStartScreen();
    HotLoadManager::Init();
    std::error_code ec;
    if (!std::filesystem::exists(HotLoadManager::TempPath, ec)) {
        std::filesystem::create_directories(HotLoadManager::TempPath, ec);
        engine::Log::Info("创建存放临时文件夹：TempPath");
    }
    StartTask(CopyFile("res"), "CopyFile");
}

void Main::Update() {
    // The download watchdog.
    if (m_chain)
        m_chain->Watchdog();
}

void Main::OnApplicationPause(bool paused) {
    if (onApplicationPause)
        onApplicationPause(paused);
}

void Main::OnApplicationQuit() {
    CoolFramework::ZegoUtils::DestroyEngine();
}

void Main::Awake() {
    RegisterAccountCallbacks();
}

void Main::BindToSubsystems() {
    m_bound = true;
    HandDownSettings();
    // The pool creates, parks and releases through this Main's loader and pool node.
    CommonObjectPool::SetHost({
        .CreateGO = [this](const std::string& address, engine::Transform* parent,
                           engine::Vector3 at) { return CreateGO(address, parent, at.x, at.y, at.z); },
        .ObjectPool = [this] { return ObjectPool.Get(); },
        .ReleaseResLoader = [this] { ReleaseResLoader(); },
    });
    CoolFramework::AnimationEventUI::SetRootHandler(
        [this](const std::string& text) { onAnimationEventHandler(text); });
    HotFixHost::SetMain(this);
}

void Main::UnbindFromSubsystems() {
    m_bound = false;
    CommonObjectPool::SetHost({});
    CoolFramework::AnimationEventUI::SetRootHandler(nullptr);
    // If another Main has become the root in the meantime, its registration is left alone.
    if (HotFixHost::Root() == this)
        HotFixHost::SetMain(nullptr);
}

void Main::LogGameServer() {
    if (DataManager::endpoints().gameServerHost.empty())
        return;
    engine::Log::Info("game server: " + DataManager::WebSocketUrl());
}

void Main::waitStart() {
    StartHotFixLoad();
}

void Main::StartHotFixLoad() {
    // An override comes first, then the managed loader when the runtime is up. Otherwise the
    // launcher's own step does the patching and HandOver stops short of loading.
    if (hotFixLoadOverride) {
        StartTask(hotFixLoadOverride(*this), "LoadHotFixAssembly");
        return;
    }
    if (engine::mono::Runtime::IsInitialized()) {
        StartTask(LoadHotFixAssembly(), "LoadHotFixAssembly");
        return;
    }
    StartTask(LauncherLoadStep(), "LoadHotFixAssembly");
}
