#include "apps/kestrel-tools/ToolScenes.h"

#include "map/editor/MapEditorScene.h"
#include "map/editor/MapEditorView.h"
#include "tools/scenes/CreatTempScene.h"
#include "tools/scenes/EditorMainScene.h"
#include "tools/scenes/JMMainScene.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SceneKit.h"
#include "tools/scenes/SetXMLScene.h"
#include "tools/scenes/TxtMainScene.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIButton.h"
#include "ui/UIManager.h"

#include <map>

namespace {

// The map editor as a scene of the program. Its objects wake only once the scene is in
// place, so the editor's view is opened when its window manager has woken (this sits
// after the manager on the manager's object); "返回" takes the program back to the
// launcher, once unsaved changes were saved or given up. The window manager keeps the editor's root across
// scene changes, so going back removes it.
class MapEditorEntry : public engine::Behaviour {
public:
    engine::Ref<Map::UIManager> manager;
    engine::Ref<engine::GameObject> root;

    void Awake() override {
        Map::UIManager* m = manager.Get();
        Map::MapEditorView* view = m ? m->GetPanel<Map::MapEditorView>() : nullptr;
        if (view && !view->gameObject()->ActiveSelf())
            m->OpenUI<Map::MapEditorView>();
    }
    void Back() {
        if (engine::GameObject* go = root.Get())
            engine::Object::Destroy(go);
        CoolFramework::SceneChange::Request("EditorMain");
    }
};

engine::UICamera* BuildMapEditor(int screenWidth, int screenHeight) {
    Map::MapEditorScene scene = Map::MapEditorScene::Build(screenWidth, screenHeight);
    auto* entry = scene.manager->gameObject()->AddComponent<MapEditorEntry>();
    entry->manager = scene.manager;
    entry->root = scene.ui.root;
    // At the foot of the editor's column of buttons.
    engine::UIButton* back = CoolFramework::SceneKit::Button(
        scene.view->gameObject(), "backBtn", {-screenWidth / 2.0f + 80, -screenHeight / 2.0f + 120, 0},
        "返回", 140, 36);
    Map::MapEditorView* view = scene.view;
    back->onClick = [entry, view] { view->ConfirmLeave([entry] { entry->Back(); }); };
    return scene.ui.uiCamera;
}

std::map<std::string, ToolScenes::Builder>& Table() {
    static std::map<std::string, ToolScenes::Builder> table;
    return table;
}

} // namespace

void ToolScenes::Register(const std::string& name, Builder builder) {
    Table()[name] = std::move(builder);
}

bool ToolScenes::Has(const std::string& name) {
    return Table().contains(name);
}

engine::UICamera* ToolScenes::Build(const std::string& name, int screenWidth, int screenHeight) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second(screenWidth, screenHeight);
}

std::string ToolScenes::StartScene() {
    return Has("EditorMain") ? "EditorMain" : Map::MapEditorScene::Name;
}

void ToolScenes::RegisterAll() {
    using namespace CoolFramework;
    Register(Map::MapEditorScene::Name, BuildMapEditor);
    Register(EditorMainScene::Name, [](int w, int h) { return EditorMainScene::Build(w, h)->ui.uiCamera; });
    Register(TxtMainScene::Name, [](int w, int h) { return TxtMainScene::Build(w, h)->ui.uiCamera; });
    Register(CreatTempScene::Name, [](int w, int h) { return CreatTempScene::Build(w, h)->ui.uiCamera; });
    Register(JMMainScene::Name, [](int w, int h) { return JMMainScene::Build(w, h)->ui.uiCamera; });
    Register(SetXMLScene::Name, SetXMLScene::Build);
}
