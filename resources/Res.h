// Res: one shared resource record — a bundle, an asset in a bundle or a built-in
// resource — found by Name in ResMgr and owned by reference count. The loaded event
// fires each time State becomes Loaded; a notification in progress reaches every
// callback registered when it began, even one that an earlier callback unregistered.
//
//   auto onLoaded = Res::MakeLoadedCallback([](Res* r) { ... });
//   res->RegisterLoadedEvent(onLoaded);  ...  res->UnRegisterLoadedEvent(onLoaded);
#pragma once

#include "engine/content/ContentAssets.h"
#include "engine/core/Object.h"
#include "resources/ResState.h"
#include "resources/SimpleRc.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CoolFramework {

class Res : public SimpleRc, public std::enable_shared_from_this<Res> {
public:
    // A callback is identified by the shared object itself: unregistering needs the
    // same pointer that was registered.
    using LoadedCallback = std::shared_ptr<const std::function<void(Res*)>>;
    static LoadedCallback MakeLoadedCallback(std::function<void(Res*)> fn);

    explicit Res(std::string name);
    ~Res() override = default;

    const std::string& Name() const { return mName; }
    engine::Object* Asset() const { return mAsset.Get(); }
    ResState State() const { return mState; }

    void RegisterLoadedEvent(LoadedCallback onLoaded);
    // Removes the last registered occurrence; an absent callback changes nothing.
    void UnRegisterLoadedEvent(const LoadedCallback& onLoaded);

    // Loads at once as type T; true when an asset came of it.
    template <class T> bool LoadSync() { return LoadSync(engine::AssetTypeOf<T>::value); }
    template <class T> void LoadAsync() { LoadAsync(engine::AssetTypeOf<T>::value); }
    virtual bool LoadSync(engine::AssetType type) = 0;
    virtual void LoadAsync(engine::AssetType type) = 0;

    // "CoolFramework.AssetBundleRes" and so on.
    std::string FullTypeName() const;

protected:
    void OnZeroRef() override;
    // Gives back what the record holds and removes it from ResMgr.LoadedResList.
    virtual void OnReleaseRes() = 0;

    void SetAsset(engine::Object* asset) { mAsset = asset; }
    // Stores the state; reaching Loaded calls the callbacks registered at that moment.
    void SetState(ResState state);
    // True once the count went to 0: a load finishing later must give back what it got.
    bool Released() const { return mReleased; }
    void RemoveFromResMgr();

private:
    std::string mName;
    engine::Ref<engine::Object> mAsset;
    ResState mState = ResState::Waiting;
    std::vector<LoadedCallback> mOnLoaded;
    bool mReleased = false;
};

} // namespace CoolFramework
