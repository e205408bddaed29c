// Scene documents: JSON descriptions of objects, their components with fields, and
// references between objects of the same document. Scenes, prefabs and Instantiate
// all go through here.
//
// {"objects": [{"id": 1, "name": "Root", "active": true, "tag": "Untagged", "layer": 0,
//               "position": [0,0,0], "rotation": [0,0,0,1], "scale": [1,1,1],
//               "components": [{"type": "Main", "fields": {"PopUpGo": {"ref": 2}}}],
//               "children": [{"id": 2, "name": "PopUp"}]}]}
//
// A reference is {"ref": id} to an object, {"ref": id, "component": "Type"} to one of
// its components (with "index" for the n-th of that type), or null. Objects of a
// document that fails to read are never added to a scene; the error names the source
// and the member ("start.scene.json: objects[0].components[1].type: unknown ...").
#pragma once

#include "engine/core/FieldArchive.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class Transform;

class SceneDocument {
public:
    using Json = nlohmann::ordered_json;

    // Builds the document's root objects under parent (or as roots of the active
    // scene) and activates them. Throws DocumentError.
    static std::vector<GameObject*> Instantiate(const Json& doc, const std::string& source,
                                                Transform* parent = nullptr);
    static Json ParseFile(const std::string& path);
    static void ReadFileIntoScene(const std::string& path, Scene& scene);
    static void ReadIntoScene(const Json& doc, const std::string& source, Scene& scene);

    // Writes objects and their subtrees. References leaving the written set are kept as
    // {"instance": id} (Instantiate uses that to point copies at the same outside objects).
    static Json Write(const std::vector<GameObject*>& roots);

    // A deep copy: references inside the copy point into the copy.
    static GameObject* Clone(GameObject* original, Transform* parent, bool appendCloneSuffix = true);
};

// Instantiate as game code says it.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);

} // namespace engine
