// ToolScenes: the scenes the tools program can start, by name. Each builder makes its
// scene's objects for a screen of the given size and returns the UI camera that takes
// the window's input. The map editor registers as "MapEditor"; the launcher scene
// "EditorMain" is the program's start scene once it is registered.
//
//   ToolScenes::Register("MapEditor", [](int w, int h) { return BuildMyScene(w, h).uiCamera; });
//   engine::UICamera* input = ToolScenes::Build(ToolScenes::StartScene(), 1600, 900);
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class UICamera;
}

class ToolScenes {
public:
    using Builder = std::function<engine::UICamera*(int screenWidth, int screenHeight)>;

    static void Register(const std::string& name, Builder builder);
    static bool Has(const std::string& name);
    // The scene's input camera; nullptr for an unknown name.
    static engine::UICamera* Build(const std::string& name, int screenWidth, int screenHeight);
    // "EditorMain" when registered, otherwise the map editor.
    static std::string StartScene();
    // Registers every scene of the program.
    static void RegisterAll();
};
