// ResLoader: how an owner loads resources. It maps an address to the shared record in
// ResMgr (creating the right kind on first use), loads it, and holds one reference to
// every record it used until ReleaseAll.
//
// Addresses: "resources://" + path is a built-in resource; otherwise a bundle name
// (relative to ResMgr::LocalPath()), or a bundle name with an asset name inside it.
//
//   CoolFramework::ResLoader loader;
//   auto* panel = loader.Load<engine::Prefab>("UI_4/Loading/LoadingPanel"); // ui_4/loading, LoadingPanel
//   loader.LoadAsync<engine::Sprite>("ui/icons", "sword", [](engine::Sprite* s) { ... });
//   loader.ReleaseAll();
#pragma once

#include "engine/content/ContentAssets.h"
#include "resources/Res.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace CoolFramework {

// The two failures of a synchronous load; the message is the text the caller shows.
class ResLoadException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ResLoader {
public:
    ResLoader() = default;
    ResLoader(const ResLoader&) = delete;
    ResLoader& operator=(const ResLoader&) = delete;

    // A slash path: built-in when the development setting UseLocalRes is on, otherwise
    // asset <last part> of bundle <first two parts, lower case>.
    template <class T> T* Load(const std::string& name) {
        return dynamic_cast<T*>(Load(name, engine::AssetTypeOf<T>::value));
    }
    template <class T> T* LoadSync(const std::string& address) {
        return dynamic_cast<T*>(DoLoadSync(address, {}, engine::AssetTypeOf<T>::value));
    }
    template <class T> T* LoadSync(const std::string& bundleName, const std::string& assetName) {
        return dynamic_cast<T*>(DoLoadSync(assetName, bundleName, engine::AssetTypeOf<T>::value));
    }
    template <class T> void LoadAsync(const std::string& address, std::function<void(T*)> callback) {
        DoLoadAsync(address, {}, engine::AssetTypeOf<T>::value, Typed<T>(std::move(callback)));
    }
    template <class T>
    void LoadAsync(const std::string& bundleName, const std::string& assetName,
                   std::function<void(T*)> callback) {
        DoLoadAsync(assetName, bundleName, engine::AssetTypeOf<T>::value, Typed<T>(std::move(callback)));
    }

    // The untyped forms behind the templates.
    engine::Object* Load(const std::string& name, engine::AssetType type);
    // bundleName empty: no bundle (address form).
    engine::Object* DoLoadSync(const std::string& assetName, const std::string& bundleName,
                               engine::AssetType type);
    void DoLoadAsync(const std::string& assetName, const std::string& bundleName, engine::AssetType type,
                     std::function<void(engine::Object*)> callback);

    // Throws ResLoadException unless the record is loaded: one still loading asynchronously
    // cannot be waited for here, and one that failed has nothing to give.
    static void RequireLoaded(const Res& res);
    // This loader's record of that name, else the table's (retained), else a new one.
    std::shared_ptr<Res> GetOrCreateRes(const std::string& assetName, const std::string& bundleName);
    // Releases every held record in the order taken, then forgets them; stays usable.
    void ReleaseAll();
    const std::vector<std::shared_ptr<Res>>& Records() const { return mResRecord; }

    // The loader registered under name, made on first use; never removed.
    static ResLoader* GetResLoader(const std::string& name);

    // What the loaders take from the client's settings; the client's root hands it down.
    struct Settings {
        // The development setting UseLocalRes, read at each load since hot-fix code may
        // switch it. Unset: off.
        std::function<bool()> useLocalRes;
    };
    static inline Settings settings;
    static bool UseLocalRes();

private:
    template <class T> static std::function<void(engine::Object*)> Typed(std::function<void(T*)> callback) {
        return [cb = std::move(callback)](engine::Object* asset) {
            if (cb)
                cb(dynamic_cast<T*>(asset));
        };
    }
    static std::shared_ptr<Res> CreateRes(const std::string& assetName, const std::string& bundleName);

    std::vector<std::shared_ptr<Res>> mResRecord;
    // Name -> position in mResRecord, so a loader holding many records finds its own fast.
    std::unordered_map<std::string, size_t> mRecordIndex;
    static std::map<std::string, std::unique_ptr<ResLoader>> ResLoaderDictionary;
};

} // namespace CoolFramework
