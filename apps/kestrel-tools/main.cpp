// kestrel-tools: the developers' desktop tools in one program. It opens a window (or
// draws headless), builds the start scene — or the one asked for — and runs it until
// the window closes, a signal arrives or the frame count is reached. See ToolsOptions.h.
#include "apps/kestrel-tools/ToolsOptions.h"
#include "apps/kestrel-tools/ToolsProgram.h"

#include "map/editor/DemoMap.h"
#include "map/editor/MapEditorArt.h"
#include "map/editor/MapEditorView.h"
#include "ui/UIManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<ToolsOptions> parsed = ParseToolsOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "kestrel-tools: %s\n%s", error.c_str(), ToolsUsage());
        return 2;
    }
    if (parsed->help) {
        std::fputs(ToolsUsage(), stdout);
        return 0;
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
    std::unique_ptr<ToolsProgram> program;
    try {
        program = std::make_unique<ToolsProgram>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrel-tools: %s\n", e.what());
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    program->Show(program->StartScene());
    engine::GfxDevice& device = program->Device();
    engine::Engine& engine = program->GetEngine();
    // A map asked for on the command line that cannot be opened is shown in the editor
    // like any other, and the exit code tells the script.
    bool openFailed = false;
    if (!options.openMap.empty()) {
        Map::UIManager* manager = Map::UIManager::Instance();
        auto* view = manager ? manager->GetPanel<Map::MapEditorView>() : nullptr;
        openFailed = !view || !view->OpenMap(options.openMap);
    }

    // Headless without a frame count: a few frames, enough for a settled picture.
    const int64_t frames = options.frames > 0 ? options.frames : device.IsHeadless() ? 3 : -1;
    const int64_t ran =
        engine.Run({.frames = frames, .targetFps = device.IsHeadless() ? 0 : options.fps, .until = [&] {
                        return program->BetweenFrames() || g_stop != 0;
                    }});
    const bool windowClosed = program->WindowClosed();
    engine::Log::Info(fmt::format("kestrel-tools: stopping after {} frames ({})", ran,
                                  windowClosed             ? "window closed"
                                  : g_stop                 ? "signal"
                                  : engine.QuitRequested() ? "closed"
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
    if (!device.SaveBackbufferPng(options.screenshot))
        return 1;
    std::printf("screenshot: %s\n", fs::absolute(shot, ec).string().c_str());
    return exitCode;
}
