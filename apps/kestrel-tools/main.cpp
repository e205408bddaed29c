// kestrel-tools: the developers' desktop tools in one program. It opens a window (or
// draws headless), builds the start scene — or the one asked for — and runs it until
// the window closes, a signal arrives or the frame count is reached. See ToolsOptions.h.
#include "apps/kestrel-tools/ToolScenes.h"
#include "apps/kestrel-tools/ToolsOptions.h"

#include "map/editor/DemoMap.h"
#include "map/editor/MapEditorArt.h"
#include "map/editor/MapEditorView.h"
#include "tools/dialogs/FileDialogs.h"
#include "tools/dialogs/ScriptedDialogs.h"
#include "ui/UIManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxComponents.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIComponents.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

void RootPaths(const ToolsOptions& options) {
    engine::PathSettings paths;
    std::error_code ec;
    if (!options.persistentData.empty())
        paths.persistentDataPath = fs::absolute(options.persistentData, ec).lexically_normal().string();
    engine::Paths::Configure(paths);
    fs::create_directories(engine::Paths::PersistentDataPath(), ec);
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<ToolsOptions> parsed = ParseToolsOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "kestrel-tools: %s\n%s", error.c_str(), ToolsUsage());
        return 2;
    }
    const ToolsOptions& options = *parsed;
    if (!options.artDir.empty()) {
        try {
            Map::MapEditorArt::WriteSources(options.artDir);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kestrel-tools: editor art not written: %s\n", e.what());
            return 1;
        }
        std::printf("editor art: %s/content.json\n", options.artDir.c_str());
        return 0;
    }
    if (!options.demoMapDir.empty()) {
        try {
            Map::DemoMap::Write(options.demoMapDir, 1);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kestrel-tools: demo map not written: %s\n", e.what());
            return 1;
        }
        std::printf("demo map: %s/1.json\n", options.demoMapDir.c_str());
        return 0;
    }
    ToolScenes::RegisterAll();
    const std::string scene = options.scene.empty() ? ToolScenes::StartScene() : options.scene;
    if (!ToolScenes::Has(scene)) {
        std::fprintf(stderr, "kestrel-tools: no scene %s\n", scene.c_str());
        return 2;
    }
    if (!options.dialogAnswers.empty()) {
        try {
            CoolFramework::FileDialogs::Install(std::make_shared<CoolFramework::ScriptedDialogs>(
                CoolFramework::ScriptedDialogs::ReadAnswers(options.dialogAnswers)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kestrel-tools: %s\n", e.what());
            return 2;
        }
    }
    RootPaths(options);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    engine::RegisterGfxComponents();
    engine::RegisterUiComponents();
    Map::RegisterWindowComponents();

    const auto mode = options.display == DisplayFlags::Display::Headless ? engine::DeviceMode::Headless
                      : options.display == DisplayFlags::Display::Window ? engine::DeviceMode::Window
                                                                         : engine::DeviceMode::Auto;
    std::unique_ptr<engine::GfxDevice> device;
    try {
        device = engine::GfxDevice::Create(
            {.mode = mode, .width = options.width, .height = options.height, .title = "Kestrel 工具"});
    } catch (const engine::GfxError& e) {
        engine::Log::Error(fmt::format("kestrel-tools: no graphics device: {}", e.what()));
        return 1;
    }
    engine::Log::Info(fmt::format("kestrel-tools: {} {} {}x{} on {}", scene,
                                  device->IsHeadless() ? "headless" : "window", device->Width(),
                                  device->Height(), device->RendererName()));
    engine::Engine engine({.screenWidth = device->Width(), .screenHeight = device->Height()});
    // The editor's pictures as the build packed them, beside the other demo content.
    Map::MapEditorArt::LoadBundle(engine::Paths::ExecutableDir() + "/../content/tools/" +
                                  Map::MapEditorArt::BundleName);
    engine::UICamera* input = ToolScenes::Build(scene, device->Width(), device->Height());
    engine.AddFrameHook(engine::FramePhase::Render, [] {
        engine::Graphics::ResetStats();
        engine::Camera::RenderAll();
    });
    // A map asked for on the command line that cannot be opened is shown in the editor
    // like any other, and the exit code tells the script.
    bool openFailed = false;
    if (!options.openMap.empty()) {
        Map::UIManager* manager = Map::UIManager::Instance();
        auto* view = manager ? manager->GetPanel<Map::MapEditorView>() : nullptr;
        openFailed = !view || !view->OpenMap(options.openMap);
    }

    // Headless without a frame count: a few frames, enough for a settled picture.
    const int64_t frames = options.frames > 0 ? options.frames : device->IsHeadless() ? 3 : -1;
    bool windowClosed = false;
    const int64_t ran =
        engine.Run({.frames = frames, .targetFps = device->IsHeadless() ? 0 : options.fps, .until = [&] {
                        if (!device->IsHeadless() && !device->PollEvents([&](const SDL_Event& e) {
                                if (input)
                                    input->ProcessEvent(e);
                            }))
                            windowClosed = true;
                        device->Present();
                        return windowClosed || g_stop != 0;
                    }});
    engine::Log::Info(fmt::format("kestrel-tools: stopping after {} frames ({})", ran,
                                  windowClosed ? "window closed"
                                  : g_stop     ? "signal"
                                               : "frame count"));
    engine.NotifyQuit();
    const int exitCode = openFailed ? 1 : 0;
    if (options.screenshot.empty())
        return exitCode;
    engine::Camera::RenderAll();
    std::error_code ec;
    const fs::path shot(options.screenshot);
    if (shot.has_parent_path())
        fs::create_directories(shot.parent_path(), ec);
    if (!device->SaveBackbufferPng(options.screenshot))
        return 1;
    std::printf("screenshot: %s\n", fs::absolute(shot, ec).string().c_str());
    return exitCode;
}
