// Scene: a named set of root objects. SceneManager keeps the loaded scenes, the active
// one (new objects go there) and the scene of objects that survive scene loads, and
// loads scenes by name from registered builders or from scene documents on disk.
//
//   SceneManager::RegisterBuilder("Start", [](Scene& s) { ... });
//   SceneManager::LoadScene("Start");                 // single: replaces the others
//   auto op = SceneManager::LoadSceneAsync("Map", LoadSceneMode::Additive);
#pragma once

#include "engine/core/AsyncOperation.h"
#include "engine/core/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name) : m_name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }
    std::vector<GameObject*> RootObjects() const;
    size_t RootCount() const { return m_roots.size(); }

private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class SceneDocument;
    std::string m_name;
    bool m_loaded = true;
    std::vector<std::unique_ptr<GameObject>> m_roots;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    // A C++ function that fills a scene of this name when it loads.
    static void RegisterBuilder(const std::string& name, Builder builder);
    // Folder searched for "<name>.scene.json" documents when no builder is registered.
    static void SetSceneDirectory(std::string directory);

    // Throws std::runtime_error naming the scene when no builder or document has it, or
    // the document's error (file and member); nothing of a failed load stays.
    static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Completes in a later frame; a failure is logged and the operation ends with Error().
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static void UnloadScene(Scene* scene);

    static Scene* ActiveScene();
    static std::vector<Scene*> LoadedScenes();
    static Scene* DontDestroyOnLoadScene();

    // Engine use: one manager per Engine.
    SceneManager();
    ~SceneManager();
    void Clear();

private:
    friend class GameObject;
    static SceneManager& Current();
    std::unique_ptr<Scene> Build(const std::string& name);
    Scene* LoadNow(const std::string& name, LoadSceneMode mode);

    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_active = nullptr;
    std::unique_ptr<Scene> m_dontDestroy;
    std::vector<std::pair<std::string, Builder>> m_builders;
    std::string m_directory;
    Scene* m_building = nullptr; // the scene a builder is filling
};

} // namespace engine
