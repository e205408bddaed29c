// Resources: the built-in resources packaged with the application, a read-only folder
// (by default <packaged dir>/Resources) addressed by a path without extension; the type
// asked for picks the file: "UI/Hero" as a Prefab is UI/Hero.prefab, as a Texture2D or
// Sprite UI/Hero.png (BundleFormat.md lists every extension). A path is loaded once
// per type and kept until UnloadAsset.
//
//   auto* hero = engine::Resources::Load<engine::Prefab>("UI/Hero");
#pragma once

#include "engine/content/ContentAssets.h"
#include "engine/core/AsyncOperation.h"

#include <memory>
#include <string>

namespace engine {

class ResourceRequest : public AsyncOperation {
public:
    Object* asset() const { return m_asset.Get(); }

private:
    friend class Resources;
    Ref<Object> m_asset;
};

class Resources {
public:
    static void SetRoot(std::string folder);
    static std::string Root();

    // nullptr, with a logged error, when absent, corrupt or the path leaves the folder.
    static Object* Load(const std::string& path, AssetType type = AssetType::Any);
    template <class T> static T* Load(const std::string& path) {
        return dynamic_cast<T*>(Load(path, AssetTypeOf<T>::value));
    }
    // Reads and decodes on the content thread; completes on the main thread later.
    static std::shared_ptr<ResourceRequest> LoadAsync(const std::string& path,
                                                      AssetType type = AssetType::Any);

    // Destroys one loaded asset. Scene-object templates are refused (logged): they go
    // only with UnloadAll.
    static void UnloadAsset(Object* asset);
    static void UnloadAll();
};

} // namespace engine
