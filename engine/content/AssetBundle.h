// AssetBundle: an open bundle file whose assets load by name and type, synchronously or
// on the content thread. Opened bundles belong to the engine until Unload, which also
// destroys every asset loaded from them (Ref handles to those assets then read empty).
//
//   AssetBundle* ui = AssetBundle::LoadFromFile(dir + "ui/main");   // nullptr + logged error
//   auto* panel = ui->LoadAsset<Prefab>("LoadingPanel");
//   auto req = ui->LoadAssetAsync<Sprite>("icon");  req->OnCompleted([&] { req->Asset<Sprite>(); });
//   ui->Unload();
#pragma once

#include "engine/content/BundleFile.h"
#include "engine/content/ContentAssets.h"
#include "engine/core/AsyncOperation.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetBundle;

class AssetBundleCreateRequest : public AsyncOperation {
public:
    AssetBundle* assetBundle() const;

private:
    friend class AssetBundle;
    Ref<AssetBundle> m_bundle;
};

class AssetBundleRequest : public AsyncOperation {
public:
    Object* asset() const { return m_asset.Get(); }
    template <class T> T* Asset() const { return dynamic_cast<T*>(m_asset.Get()); }

private:
    friend class AssetBundle;
    Ref<Object> m_asset;
};

class AssetBundle final : public Object {
public:
    // nullptr, with the reason logged (naming the file), when the file is missing,
    // truncated or corrupt.
    static AssetBundle* LoadFromFile(const std::string& path);
    // Reads the file on the content thread; completes on the main thread in a later frame.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    static void UnloadAllAssetBundles();

    ~AssetBundle() override;

    const std::string& Path() const;

    // The first asset of that name which can be had as type; loaded once, later calls
    // give the same object. nullptr, with a logged error, when there is none or it is
    // corrupt.
    Object* LoadAsset(const std::string& name, AssetType type = AssetType::Any);
    template <class T> T* LoadAsset(const std::string& name) {
        return dynamic_cast<T*>(LoadAsset(name, AssetTypeOf<T>::value));
    }
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& name,
                                                       AssetType type = AssetType::Any);
    template <class T> std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& name) {
        return LoadAssetAsync(name, AssetTypeOf<T>::value);
    }

    // Closes the bundle and destroys every asset loaded from it; this object is gone
    // afterwards.
    void Unload();

    struct State;

protected:
    void DestroySelf() override;

private:
    explicit AssetBundle(std::shared_ptr<BundleFile> file);
    static AssetBundle* Register(std::shared_ptr<BundleFile> file);
    std::shared_ptr<State> m_state;
};

} // namespace engine
