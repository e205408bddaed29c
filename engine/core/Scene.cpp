/*
 * Carries scenes through building, activation and removal. A load first fills a new scene off to
 * the side, from a registered builder or else from a document; only when that has succeeded are
 * the old scenes dropped, the new one listed and its objects activated. The static calls act on
 * the running Engine's manager and throw std::logic_error without one. m_active is a plain pointer
 * to a scene owned by m_scenes, so methods that remove scenes must also settle it.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneDocument.h"

#include <algorithm>
#include <filesystem>

namespace engine {

Scene::~Scene() {
    // Roots destroy their subtrees; copy first because each removes itself.
    std::vector<GameObject*> roots = RootObjects();
    for (GameObject* root : roots)
        Object::DestroyImmediate(root);
    // Drops what RootObjects() left out: roots no longer alive but still held.
    m_roots.clear();
}

// Can be shorter than RootCount(), which also counts roots that are no longer alive.
std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_roots.size());
    for (auto& r : m_roots)
        if (r->IsAlive())
            out.push_back(r.get());
    return out;
}

// The surviving scene is kept outside m_scenes, so neither a Single load nor UnloadScene reaches
// it.
SceneManager::SceneManager() : m_dontDestroy(std::make_unique<Scene>("DontDestroyOnLoad")) {
    m_scenes.push_back(std::make_unique<Scene>("Untitled"));
    m_active = m_scenes.back().get();
}

SceneManager::~SceneManager() {
    Clear();
}

void SceneManager::Clear() {
    while (!m_scenes.empty()) {
        // Taken off the list before it is destroyed, so code run by its objects' destruction does
        // not find it there.
        std::unique_ptr<Scene> scene = std::move(m_scenes.back());
        m_scenes.pop_back();
        scene.reset();
    }
    m_active = nullptr;
    m_dontDestroy.reset();
}

SceneManager& SceneManager::Current() {
    Engine* engine = Engine::Current();
    if (!engine)
        throw std::logic_error("no engine is running");
    return engine->Scenes();
}

void SceneManager::RegisterBuilder(const std::string& name, Builder builder) {
    auto& builders = Current().m_builders;
    for (auto& [n, b] : builders)
        if (n == name) {
            b = std::move(builder);
            return;
        }
    builders.emplace_back(name, std::move(builder));
}

void SceneManager::SetSceneDirectory(std::string directory) {
    Current().m_directory = std::move(directory);
}

Scene* SceneManager::ActiveScene() {
    SceneManager& sm = Current();
    if (!sm.m_active) {
        sm.m_scenes.push_back(std::make_unique<Scene>("Untitled"));
        sm.m_active = sm.m_scenes.back().get();
    }
    return sm.m_active;
}

std::vector<Scene*> SceneManager::LoadedScenes() {
    SceneManager& sm = Current();
    std::vector<Scene*> out;
    for (auto& s : sm.m_scenes)
        out.push_back(s.get());
    if (sm.m_dontDestroy)
        out.push_back(sm.m_dontDestroy.get());
    return out;
}

Scene* SceneManager::DontDestroyOnLoadScene() {
    return Current().m_dontDestroy.get();
}

// A builder wins over a document of the same name. m_building is put back on both ways out, so a
// builder that loads another scene finds its own scene current again afterwards.
std::unique_ptr<Scene> SceneManager::Build(const std::string& name) {
    auto scene = std::make_unique<Scene>(name);
    scene->m_loaded = false; // objects stay inactive until the scene is in place
    Builder builder;
    // Works on a copy of the builder, because a builder that registers others may move the
    // elements of m_builders while it runs.
    for (auto& [n, b] : m_builders)
        if (n == name)
            builder = b;
    if (builder) {
        Scene* previous = m_building;
        m_building = scene.get();
        try {
            builder(*scene);
        } catch (...) {
            m_building = previous;
            throw; // the unique_ptr takes the half-built objects with it
        }
        m_building = previous;
        return scene;
    }
    // With directory "data" and name "Map" this is "data/Map.scene.json".
    const std::filesystem::path file = std::filesystem::path(m_directory) / (name + ".scene.json");
    if (m_directory.empty() || !std::filesystem::exists(file))
        throw std::runtime_error(
            fmt::format("scene {} is not registered and {} does not exist", name, file.string()));
    SceneDocument::ReadFileIntoScene(file.string(), *scene);
    return scene;
}

Scene* SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
    // Comes before anything is removed: if it throws, the loaded scenes and the active one are as
    // they were.
    std::unique_ptr<Scene> scene = Build(name);
    if (mode == LoadSceneMode::Single) {
        // The list and m_active are emptied before the old scenes die, so lookups made during
        // their destruction do not reach them.
        std::vector<std::unique_ptr<Scene>> old = std::move(m_scenes);
        m_scenes.clear();
        m_active = nullptr;
        old.clear();
    }
    Scene* raw = scene.get();
    m_scenes.push_back(std::move(scene));
    if (mode == LoadSceneMode::Single || !m_active)
        m_active = raw;
    // Flagged only now that the scene is listed, and before the refresh that activates the objects
    // Build left inactive.
    raw->m_loaded = true;
    for (GameObject* root : raw->RootObjects())
        root->RefreshActivation();
    return raw;
}

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    return Current().LoadNow(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    Engine* engine = Engine::Current();
    if (!engine)
        throw std::logic_error("no engine is running");
    // The task shares ownership of the operation, so the caller may drop its handle before the
    // load runs.
    engine->Post([op, name, mode] {
        try {
            Current().LoadNow(name, mode);
            op->Complete();
        } catch (const std::exception& e) {
            Log::Error(fmt::format("Loading scene {} failed: {}", name, e.what()));
            op->Complete(e.what());
        }
    });
    return op;
}

void SceneManager::UnloadScene(Scene* scene) {
    SceneManager& sm = Current();
    // A pointer that is not in the list, null included, is ignored.
    auto it = std::find_if(sm.m_scenes.begin(), sm.m_scenes.end(), [&](auto& s) { return s.get() == scene; });
    if (it == sm.m_scenes.end())
        return;
    std::unique_ptr<Scene> owned = std::move(*it);
    sm.m_scenes.erase(it);
    // Settled before the scene is destroyed. With scenes 1, 2 and 3 loaded and 2 active, unloading
    // 2 makes 1 active.
    if (sm.m_active == scene)
        sm.m_active = sm.m_scenes.empty() ? nullptr : sm.m_scenes.front().get();
    owned.reset();
}

} // namespace engine
