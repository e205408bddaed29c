// MapEditorScene: builds the map editor's windows for a screen of the given size — the
// UI root at one UI unit per screen pixel, the window manager with its three layers,
// the editor view with its viewport, buttons, toggles, tool panels and cell-item
// templates, the create and save popups and the toast — and opens the view.
//
//   Map::MapEditorScene scene = Map::MapEditorScene::Build(1600, 900);
//   scene.ui.uiCamera->ProcessEvent(e);  ...  scene.view->OpenMap(path);
#pragma once

#include "engine/ui/UIRoot.h"

namespace engine {
class GameObject;
}

namespace Map {

class CreatePop;
class MapEditorView;
class SavePop;
class Toast;
class UIManager;

struct MapEditorScene {
    // The name the tools program starts the editor by.
    static constexpr const char* Name = "MapEditor";

    engine::UIRoot::Setup ui;
    UIManager* manager = nullptr;
    MapEditorView* view = nullptr;
    CreatePop* createPop = nullptr;
    SavePop* savePop = nullptr;
    Toast* toast = nullptr;

    static MapEditorScene Build(int screenWidth, int screenHeight);
};

} // namespace Map
