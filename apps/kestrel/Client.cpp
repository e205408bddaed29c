#include "apps/kestrel/Client.h"

#include "engine/content/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/ProcessMemory.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxComponents.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/SceneRendererSource.h"
#include "engine/pipeline/Volume.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"
#include "render/effects/EffectFamilies.h"
#include "render/framework/RendererSettings.h"
#include "render/lights/MapAddLightsPass.h"
#include "render/showcase/BattleTestScene.h"

#include "apps/kestrel/DataFolderLock.h"
#include "apps/kestrel/DemoBindings.h"
#include "launcher/Main.h"
#include "launcher/StartScene.h"
#include "launcher/update/BuildSettings.h"
#include "launcher/update/DataManager.h"

#include <fmt/format.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A signal handler may portably write only a few kinds of object, and volatile sig_atomic_t is
// one; so the handler just sets this and the loop does the stopping.
volatile std::sig_atomic_t g_stop = 0;

constexpr int kUiLayer = engine::UIRoot::DefaultLayer;

void OnSignal(int) {
    g_stop = 1;
}

// The packaged resources of this build's demo content, next to the executable's folder.
std::string DemoPackageDir() {
    return engine::Paths::ExecutableDir() + "/../content/package";
}

// Settles the packaged path in order: the option first, then the demo package, but only if its
// folder exists and KESTREL_PACKAGED_DIR is not set. Otherwise the field stays empty when it
// reaches Configure.
void RootPaths(const ClientOptions& options) {
    engine::PathSettings paths;
    std::error_code ec;
    if (!options.persistentData.empty())
        paths.persistentDataPath = fs::absolute(options.persistentData, ec).lexically_normal().string();
    if (!options.packagedDir.empty())
        paths.packagedPath = fs::absolute(options.packagedDir, ec).lexically_normal().string();
    if (paths.packagedPath.empty() && !std::getenv("KESTREL_PACKAGED_DIR") &&
        fs::is_directory(DemoPackageDir(), ec))
        paths.packagedPath = fs::weakly_canonical(DemoPackageDir(), ec).string();
    engine::Paths::Configure(paths);
    fs::create_directories(engine::Paths::PersistentDataPath(), ec);
}

// The settings file: the flag, the environment, or the data path's file, read once and
// applied to the update settings. A problem is returned as the text the player sees.
bool LoadSettings(const ClientOptions& options, std::string& problem) {
    std::string path = options.settingsFile;
    if (path.empty()) {
        const char* env = std::getenv("KESTREL_BUILD_SETTINGS");
        path = env && *env ? env : engine::Paths::DataPath() + "/build_settings.json";
    }
    const std::optional<BuildSettings> settings = ReadBuildSettings(path, problem);
    if (!settings)
        return false;
    DataManager::Apply(*settings);
    engine::Log::Info("settings: " + path);
    engine::Log::Info("packaged resources: " + engine::Paths::PackagedPath() +
                      ", persistent data: " + engine::Paths::PersistentDataPath());
    return true;
}

// The cameras the client draws with: a base scene camera (Main's baseCamera, whose
// overlay stack AddCamera fills) and the start UI's camera as the last overlay.
struct ClientCameras {
    engine::Camera* scene = nullptr;
    engine::Camera* ui = nullptr;
};

ClientCameras MakeCameras(engine::GameObject* uiRoot) {
    ClientCameras c;
    auto* sceneGo = engine::GameObject::Create("SceneCamera");
    sceneGo->transform()->SetPosition({0, 0, -10});
    c.scene = sceneGo->AddComponent<engine::Camera>();
    c.scene->orthographic = true;
    c.scene->orthographicSize = 5;
    c.scene->clearFlags = engine::CameraClearFlags::SolidColor;
    c.scene->backgroundColor = engine::Color(0.08f, 0.1f, 0.16f, 1);
    c.scene->cullingMask = ~(1u << kUiLayer);

    engine::Camera* ui = nullptr;
    if (uiRoot) {
        uiRoot->SetLayerRecursively(kUiLayer);
        if (!uiRoot->GetComponent<engine::UIRoot>())
            uiRoot->AddComponent<engine::UIRoot>();
        for (engine::Camera* cam : engine::Camera::AllCameras())
            if (cam->gameObject() != sceneGo)
                ui = cam;
        if (!ui) {
            auto* camGo = engine::GameObject::Create("UICamera", uiRoot->transform());
            camGo->SetLayer(kUiLayer);
            camGo->transform()->SetLocalPosition({0, 0, -1000});
            ui = camGo->AddComponent<engine::Camera>();
            ui->orthographic = true;
            ui->orthographicSize = 1;
            ui->nearClipPlane = -10;
            ui->farClipPlane = 10;
            ui->cullingMask = 1u << kUiLayer;
            camGo->AddComponent<engine::UICamera>();
        }
    }
    if (ui) {
        ui->renderType = engine::CameraRenderType::Overlay;
        ui->clearFlags = engine::CameraClearFlags::Depth;
        c.scene->cameraStack.push_back(ui);
        c.ui = ui;
    }
    return c;
}

// A folder that can't be made is not reported by itself: the file then fails to open, and the
// stream's state gives false.
bool WriteText(const std::string& path, const std::string& text) {
    std::error_code ec;
    const fs::path p(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The start screen's look: a dark background under light text, the mask a shade over it.
void TintStartScreen(Main& main) {
    // Passes over an absent object or one without a widget, so a start scene lacking one of these
    // parts is still accepted.
    auto tint = [](engine::GameObject* go, engine::Color color) {
        if (auto* w = go ? go->GetComponent<engine::UIWidget>() : nullptr)
            w->SetColor(color);
    };
    tint(main.startBack.Get(), engine::Color(0.1f, 0.12f, 0.2f, 1));
    tint(main.videoMask.Get(), engine::Color(0, 0, 0, 0.35f));
    tint(main.PopUpGo.Get(), engine::Color(0.25f, 0.1f, 0.1f, 0.95f));
}

} // namespace

int RunClient(const ClientOptions& options) {
    RootPaths(options);
    std::string lockProblem;
    const std::optional<DataFolderLock> dataLock =
        DataFolderLock::Acquire(engine::Paths::PersistentDataPath(), lockProblem);
    if (!dataLock) {
        engine::Log::Error(lockProblem);
        return 1;
    }
    if (!lockProblem.empty())
        engine::Log::Warning(lockProblem);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    engine::RegisterCoreComponents();
    engine::RegisterGfxComponents();
    engine::RegisterUiComponents();
    engine::RegisterPipelineComponents();
    RegisterEffectFamilies();

    std::unique_ptr<engine::GfxDevice> device;
    const auto mode = options.display == ClientOptions::Display::Headless ? engine::DeviceMode::Headless
                      : options.display == ClientOptions::Display::Window ? engine::DeviceMode::Window
                                                                          : engine::DeviceMode::Auto;
    try {
        device = engine::GfxDevice::Create(
            {.mode = mode, .width = options.width, .height = options.height, .title = "Kestrel"});
    } catch (const engine::GfxError& e) {
        engine::Log::Error(fmt::format("kestrel: no graphics device: {}", e.what()));
        return 1;
    }
    engine::Log::Info(fmt::format("kestrel: {} {}x{} on {}", device->IsHeadless() ? "headless" : "window",
                                  device->Width(), device->Height(), device->RendererName()));

    engine::Engine engine({.screenWidth = device->Width(), .screenHeight = device->Height()});
    BattleTestScene::RegisterSceneBuilder();

    std::string problem;
    const bool settings = LoadSettings(options, problem);

    // The client, from the bottom up: the IL runtime with the host API (and the demo
    // assembly's own calls), the account SDKs' desktop stand-in, the start scene with
    // Main at its root, the cameras, then Main's start on the first frame.
    Main::StartHotFixRuntime();
    RegisterDemoBindings();
    Main::LoadAccountSettings();
    Main* main = BuildStartScene();
    engine::GameObject* uiRoot = nullptr;
    if (engine::Transform* parent = main->gameObject()->transform()->Parent())
        uiRoot = parent->gameObject();
    const ClientCameras cameras = MakeCameras(uiRoot);
    main->baseCamera = cameras.scene->gameObject();
    TintStartScreen(*main);
    if (!settings) {
        // Without servers to talk to, the start stops at the popup; the window stays
        // responsive until it is closed.
        main->SetEnabled(false);
        main->showPopUp(problem, false);
    }
    if (!settings)
        engine::Log::Error(problem);

    engine::SceneRendererSource sceneRenderers;
    engine::GlFrameExecutor gl;
    gl.renderers = &sceneRenderers;
    engine::RenderPipeline pipeline;
    pipeline.executor = &gl;
    // The effects: the renderer-settings document's features, and the components of the
    // global volume that game code switches effects on (Main.GlobalVolume). A document
    // with faults loads what it can; the frame draws either way.
    RendererSettings rendererSettings =
        RendererSettings::Load(engine::Resources::Root() + "/RendererSettings.json");
    rendererSettings.ApplyTo(pipeline.renderer);
    auto* globalVolume = engine::GameObject::Create("GlobalVolume");
    globalVolume->AddComponent<engine::Volume>()->profile = rendererSettings.VolumeProfile();
    main->GlobalVolume = globalVolume->transform();
    // The map lights scale with the UI root while the client's root exists.
    MapAddLightsPass::SetRootScaleSource([]() -> std::optional<float> {
        if (Main* root = Main::Instance())
            return root->GetUIRootScale().x;
        return std::nullopt;
    });
    engine.AddFrameHook(engine::FramePhase::Render, [&] {
        engine::Graphics::ResetStats();
        pipeline.RenderSceneCameras();
    });

    // Scripts and tests stop the client once it reached the line they wait for.
    std::atomic<bool> quitLineSeen = false;
    std::shared_ptr<engine::LogSink> quitWatch;
    if (!options.quitOnLog.empty()) {
        quitWatch = std::make_shared<engine::CallbackLogSink>(
            [&quitLineSeen, needle = options.quitOnLog](engine::LogLevel, std::string_view text) {
                if (text.find(needle) != std::string_view::npos)
                    quitLineSeen = true;
            });
        engine::Log::AddSink(quitWatch);
    }

    bool windowClosed = false;
    const int64_t ran = engine.Run(
        {.frames = options.frames, .targetFps = options.fps, .until = [&] {
             if (!device->IsHeadless()) {
                 if (!device->PollEvents([&](const engine::InputEvent& e) {
                         if (cameras.ui)
                             if (auto* uc = cameras.ui->gameObject()->GetComponent<engine::UICamera>())
                                 uc->ProcessEvent(e);
                     }))
                     windowClosed = true;
             }
             device->Present();
             return windowClosed || g_stop != 0 || quitLineSeen;
         }});
    engine::Log::Info(fmt::format("kestrel: stopping after {} frames ({})", ran,
                                  windowClosed   ? "window closed"
                                  : g_stop       ? "signal"
                                  : quitLineSeen ? "line logged"
                                                 : "frame count"));
    // Measured where the run stopped, before anything is torn down.
    if (!options.memoryReport.empty()) {
        if (WriteText(options.memoryReport, engine::ProcessMemoryText(engine::CurrentProcessMemory())))
            engine::Log::Info("memory report: " + options.memoryReport);
        else
            engine::Log::Error("memory report: cannot write " + options.memoryReport);
    }
    engine.NotifyQuit();
    if (quitWatch)
        engine::Log::RemoveSink(quitWatch);

    int exitCode = 0;
    if (!options.screenshot.empty() || !options.frameDump.empty()) {
        // Draw the last frame again so the back buffer holds it in window mode too.
        pipeline.RenderSceneCameras();
        if (!options.screenshot.empty()) {
            std::error_code ec;
            const fs::path shot(options.screenshot);
            if (shot.has_parent_path())
                fs::create_directories(shot.parent_path(), ec);
            if (device->SaveBackbufferPng(options.screenshot)) {
                std::printf("screenshot: %s\n", fs::absolute(shot, ec).string().c_str());
                std::fflush(stdout);
            } else {
                exitCode = 1;
            }
        }
        if (!options.frameDump.empty()) {
            if (WriteText(options.frameDump, engine::FrameDumpText(pipeline.LastFrame())))
                engine::Log::Info("frame dump: " + options.frameDump);
            else {
                engine::Log::Error("frame dump: cannot write " + options.frameDump);
                exitCode = 1;
            }
        }
    }
    return exitCode;
}
