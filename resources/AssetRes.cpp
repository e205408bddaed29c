/*
 * Loads an asset in two steps, first its owner bundle through a private loader and then the asset
 * by name from that bundle. In the asynchronous path either step may fail or be overtaken by a
 * release; such a load still finishes in the Loaded state with a null asset, so waiting callbacks
 * hear of it.
 */
#include "resources/AssetRes.h"

#include "engine/content/AssetBundle.h"
#include "resources/ResMgr.h"

namespace CoolFramework {

AssetRes::AssetRes(std::string assetName, std::string ownerBundleName)
    : Res(std::move(assetName)), mOwnerbundleName(std::move(ownerBundleName)),
      mResLoader(std::make_unique<ResLoader>()) {}

bool AssetRes::LoadSync(engine::AssetType type) {
    auto* bundle = mResLoader->LoadSync<engine::AssetBundle>(mOwnerbundleName);
    SetAsset(bundle ? bundle->LoadAsset(Name(), type) : nullptr);
    SetState(ResState::Loaded);
    return Asset() != nullptr;
}

void AssetRes::LoadAsync(engine::AssetType type) {
    SetState(ResState::Loading);
    auto self = std::static_pointer_cast<AssetRes>(shared_from_this());
    mResLoader->LoadAsync<engine::AssetBundle>(mOwnerbundleName, [self, type](engine::AssetBundle* bundle) {
        if (!bundle || self->Released()) {
            self->Finish(nullptr);
            return;
        }
        auto request = bundle->LoadAssetAsync(self->Name(), type);
        // Released() is tested again because the record can be let go between the bundle's arrival
        // and the asset's.
        request->OnCompleted(
            [self, request] { self->Finish(self->Released() ? nullptr : request->asset()); });
    });
}

void AssetRes::Finish(engine::Object* asset) {
    SetAsset(asset);
    SetState(ResState::Loaded);
}

void AssetRes::OnReleaseRes() {
    SetAsset(nullptr);
    if (mResLoader) {
        mResLoader->ReleaseAll();
        mResLoader.reset();
    }
    RemoveFromResMgr();
}

} // namespace CoolFramework
