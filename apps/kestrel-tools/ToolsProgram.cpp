/*
 * Sets up the tools program, switches its scenes and does the work between two frames. The
 * constructor prepares paths, device and engine but only remembers the start scene; Show builds a
 * scene. Each build leaves its UI camera in m_input, and BetweenFrames feeds the window's events
 * to that camera. A scene asks for another through SceneChange, and BetweenFrames picks the
 * request up and hands it to Show.
 */
#include "apps/kestrel-tools/ToolsProgram.h"

#include "apps/kestrel-tools/ToolScenes.h"

#include "map/editor/MapEditorArt.h"
#include "map/editor/MapEditorView.h"
#include "tools/EditorMain.h"
#include "tools/SetXML.h"
#include "tools/dialogs/FileDialogs.h"
#include "tools/dialogs/ScriptedDialogs.h"
#include "tools/scenes/JMMainScene.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SetXMLScene.h"
#include "ui/UIManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxComponents.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIComponents.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Without --data the path settings keep their defaults. The paths are configured before the folder
// is created, because PersistentDataPath() is what names it.
void RootPaths(const ToolsOptions& options) {
    engine::PathSettings paths;
    std::error_code ec;
    if (!options.persistentData.empty())
        paths.persistentDataPath = fs::absolute(options.persistentData, ec).lexically_normal().string();
    engine::Paths::Configure(paths);
    fs::create_directories(engine::Paths::PersistentDataPath(), ec);
}

} // namespace

// Throws std::runtime_error for an unknown scene or a missing graphics device. The scenes are
// registered first because both StartScene() and Has() look them up: with an empty table even the
// default scene would be refused.
ToolsProgram::ToolsProgram(const ToolsOptions& options, std::shared_ptr<engine::Clock> clock) {
    ToolScenes::RegisterAll();
    m_startScene = options.scene.empty() ? ToolScenes::StartScene() : options.scene;
    if (!ToolScenes::Has(m_startScene))
        throw std::runtime_error("no scene " + m_startScene);
    if (!options.dialogAnswers.empty())
        CoolFramework::FileDialogs::Install(std::make_shared<CoolFramework::ScriptedDialogs>(
            CoolFramework::ScriptedDialogs::ReadAnswers(options.dialogAnswers)));
    RootPaths(options);
    engine::RegisterGfxComponents();
    engine::RegisterUiComponents();
    Map::RegisterWindowComponents();

    const auto mode = options.display == DisplayFlags::Display::Headless ? engine::DeviceMode::Headless
                      : options.display == DisplayFlags::Display::Window ? engine::DeviceMode::Window
                                                                         : engine::DeviceMode::Auto;
    // A GfxError is passed on as a runtime_error, so the caller meets the same type as for an
    // unknown scene.
    try {
        m_device = engine::GfxDevice::Create(
            {.mode = mode, .width = options.width, .height = options.height, .title = "Kestrel 工具"});
    } catch (const engine::GfxError& e) {
        throw std::runtime_error(fmt::format("no graphics device: {}", e.what()));
    }
    engine::Log::Info(fmt::format("kestrel-tools: {} {} {}x{} on {}", m_startScene,
                                  m_device->IsHeadless() ? "headless" : "window", m_device->Width(),
                                  m_device->Height(), m_device->RendererName()));
    // The screen size comes from the device that was created, not from the options, as it does in
    // Show.
    m_engine = std::make_unique<engine::Engine>(engine::EngineConfig{
        .clock = std::move(clock), .screenWidth = m_device->Width(), .screenHeight = m_device->Height()});
    // The editor's pictures as the build packed them, beside the other demo content.
    Map::MapEditorArt::LoadBundle(engine::Paths::ExecutableDir() + "/../content/tools/" +
                                  Map::MapEditorArt::BundleName);
    // The statistics are reset just before the cameras draw, so they count one frame and do not
    // add up over the run.
    m_engine->AddFrameHook(engine::FramePhase::Render, [] {
        engine::Graphics::ResetStats();
        engine::Camera::RenderAll();
    });
    // Every table scene works below the work folder, also when it is the first to run;
    // the launcher reads it itself when it starts.
    if (m_startScene != "EditorMain")
        CoolFramework::EditorMain::loadWorkUrl();
    // These are static fields that the table editor's scene reads, so they must be set before Show
    // builds it. The row matters only together with a table, which ParseToolsOptions has already
    // enforced.
    if (!options.table.empty()) {
        CoolFramework::SetXML::TEMPNAME = options.table;
        CoolFramework::SetXMLScene::OpenRowKey = options.row;
    }
    // A path of the command line: relative to the current folder.
    CoolFramework::JMMainScene::ModelFile =
        options.dataModel.empty() ? "" : std::filesystem::absolute(options.dataModel).string();
}

// The order matters: the input camera belongs to a scene, so the pointer is cleared before the
// engine goes, and the engine goes while the device still exists. The installed dialogs are global
// and would otherwise outlive the program object.
ToolsProgram::~ToolsProgram() {
    m_input = nullptr;
    m_engine.reset();
    CoolFramework::FileDialogs::Install(nullptr);
    m_device.reset();
}

// False means that the scene on show has not changed, either because the name is unknown or
// because the build threw.
bool ToolsProgram::Show(const std::string& name) {
    if (!ToolScenes::Has(name)) {
        engine::Log::Error(fmt::format("kestrel-tools: no scene {}; staying in {}", name, m_scene));
        return false;
    }
    const int w = m_device->Width(), h = m_device->Height();
    // The scene manager keeps the builder: it refers to nothing that goes before the program.
    engine::SceneManager::RegisterBuilder(
        name, [this, name, w, h](engine::Scene&) { m_input = ToolScenes::Build(name, w, h); });
    // LoadScene runs the builder registered above. m_input is assigned only once Build has
    // returned, so a build that throws leaves it on the camera of the scene that stays.
    try {
        engine::SceneManager::LoadScene(name);
    } catch (const std::exception& e) {
        // The scene manager keeps the current scene when a build fails.
        engine::Log::Error(fmt::format("kestrel-tools: scene {} not built: {}", name, e.what()));
        return false;
    }
    // Reached only after a successful load, so m_scene names the scene in place, also in the
    // "staying in" message.
    m_scene = name;
    engine::Log::Info("kestrel-tools: scene " + name);
    return true;
}

// Returns true once the window was closed, and keeps doing so because m_windowClosed is not reset
// here. A headless device skips the polling, so this function does not set the flag for it.
bool ToolsProgram::BetweenFrames() {
    if (!m_device->IsHeadless() && !m_device->PollEvents([&](const engine::InputEvent& e) {
            if (m_input)
                m_input->ProcessEvent(e);
        }))
        m_windowClosed = true;
    m_device->Present();
    // The change comes after Present, so the finished frame of the old scene is still shown. The
    // result of Show can be ignored: on failure it has logged the reason and the program goes on
    // in the current scene.
    if (const std::optional<std::string> next = CoolFramework::SceneChange::Take())
        Show(*next);
    return m_windowClosed;
}
