// A scene or prefab document from a bundle: read as a prefab, then instantiated under a
// detached parent. Either objects, or DocumentError naming the source and the member.
#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "tests/fuzz/FuzzTarget.h"

KESTREL_FUZZ_TARGET(scene_document) {
    std::shared_ptr<engine::Prefab> prefab;
    try {
        prefab = engine::Prefab::FromText("Fuzz", kestrel::fuzz::AsText(data, size), "input.prefab");
    } catch (const engine::DocumentError&) {
        return 0;
    }
    auto parent = engine::GameObject::CreateDetached("Parent");
    try {
        prefab->Instantiate(parent->transform());
    } catch (const engine::DocumentError&) {
    }
    return 0;
}
