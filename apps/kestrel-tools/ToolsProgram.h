// ToolsProgram: one run of the tools program — the paths rooted, the file choosers
// installed (the desktop's, or the --dialog-answers script), the window or headless
// device, the engine, and the scene on show with the camera that takes its input.
// Between frames it hands the window's events to that camera, presents the frame and
// makes the scene change a handler asked for (SceneChange): the current scene's objects
// go and the named scene is built. main() runs it; the window tests drive it frame by
// frame.
//
//   ToolsProgram program(options);              // throws std::runtime_error
//   program.Show(program.StartScene());
//   program.GetEngine().Run({.until = [&] { return program.BetweenFrames(); }});
#pragma once

#include "apps/kestrel-tools/ToolsOptions.h"

#include <memory>
#include <string>

namespace engine {
class Clock;
class Engine;
class GfxDevice;
class UICamera;
} // namespace engine

class ToolsProgram {
public:
    // Throws std::runtime_error saying what is wrong: a scene the program does not
    // have, an unreadable answers file, no graphics device.
    explicit ToolsProgram(const ToolsOptions& options, std::shared_ptr<engine::Clock> clock = nullptr);
    ~ToolsProgram();
    ToolsProgram(const ToolsProgram&) = delete;
    ToolsProgram& operator=(const ToolsProgram&) = delete;

    // The scene the options ask for, else the program's start scene.
    const std::string& StartScene() const { return m_startScene; }
    // Removes the current scene's objects and builds the named scene. A name the program
    // has no scene for is logged and keeps the current scene (false).
    bool Show(const std::string& name);
    const std::string& SceneName() const { return m_scene; }
    engine::UICamera* Input() const { return m_input; }

    // Window events to the scene, the last frame presented, a requested scene change
    // made. True once the program should stop: the window was closed.
    bool BetweenFrames();
    bool WindowClosed() const { return m_windowClosed; }

    engine::GfxDevice& Device() const { return *m_device; }
    engine::Engine& GetEngine() const { return *m_engine; }

private:
    std::unique_ptr<engine::GfxDevice> m_device;
    std::unique_ptr<engine::Engine> m_engine;
    std::string m_startScene, m_scene;
    engine::UICamera* m_input = nullptr;
    bool m_windowClosed = false;
};
