#include "apps/kestrel-tools/ToolScenes.h"

#include "map/editor/MapEditorScene.h"
#include "tools/scenes/CreatTempScene.h"
#include "tools/scenes/EditorMainScene.h"
#include "tools/scenes/JMMainScene.h"
#include "tools/scenes/SetXMLScene.h"
#include "tools/scenes/TxtMainScene.h"

#include <map>

namespace {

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

std::vector<std::string> ToolScenes::Names() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : Table())
        names.push_back(name);
    return names;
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
    Register(Map::MapEditorScene::Name,
             [](int w, int h) { return Map::MapEditorScene::Build(w, h).ui.uiCamera; });
    Register(EditorMainScene::Name, [](int w, int h) { return EditorMainScene::Build(w, h)->ui.uiCamera; });
    Register(TxtMainScene::Name, [](int w, int h) { return TxtMainScene::Build(w, h)->ui.uiCamera; });
    Register(CreatTempScene::Name, [](int w, int h) { return CreatTempScene::Build(w, h)->ui.uiCamera; });
    Register(JMMainScene::Name, [](int w, int h) { return JMMainScene::Build(w, h)->ui.uiCamera; });
    Register(SetXMLScene::Name, SetXMLScene::Build);
}
