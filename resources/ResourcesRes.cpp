/*
 * Loads through the engine's Resources store by the path left once the prefix is off, and gives
 * the asset back on release or, if released mid-load, on completion.
 */
#include "resources/ResourcesRes.h"

#include "engine/content/Resources.h"
#include "engine/core/Prefab.h"

namespace CoolFramework {

ResourcesRes::ResourcesRes(std::string address)
    : Res(std::move(address)), mPath(Name().size() > 12 ? Name().substr(12) : std::string()) {}

bool ResourcesRes::LoadSync(engine::AssetType type) {
    SetAsset(engine::Resources::Load(mPath, type));
    SetState(ResState::Loaded);
    return Asset() != nullptr;
}

void ResourcesRes::LoadAsync(engine::AssetType type) {
    SetState(ResState::Loading);
    // The callback's self keeps this record alive until the request completes, even after its
    // release removed it from the table.
    auto self = std::static_pointer_cast<ResourcesRes>(shared_from_this());
    auto request = engine::Resources::LoadAsync(mPath, type);
    request->OnCompleted([self, request] {
        if (self->Released()) {
            // Released while loading: give the result straight back.
            UnloadUnlessTemplate(request->asset());
            self->SetState(ResState::Loaded);
            return;
        }
        self->SetAsset(request->asset());
        self->SetState(ResState::Loaded);
    });
}

void ResourcesRes::UnloadUnlessTemplate(engine::Object* asset) {
    if (asset && !dynamic_cast<engine::Prefab*>(asset))
        engine::Resources::UnloadAsset(asset);
}

void ResourcesRes::OnReleaseRes() {
    if (Asset()) {
        UnloadUnlessTemplate(Asset());
        SetAsset(nullptr);
    }
    RemoveFromResMgr();
}

} // namespace CoolFramework
