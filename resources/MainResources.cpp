/*
 * Gives callers typed loads and scene-object creation through a loader slot they own. The loads go
 * through Loader, which fills an empty slot, and ReleaseResLoader empties it again. BindObjectPool
 * hands creation and release to the object pool as callbacks on the same slot.
 */
#include "resources/MainResources.h"

#include "engine/core/Log.h"
#include "ui/CommonObjectPool.h"

namespace {
// The slot is taken by reference so that a loader made here stays with the caller for later loads.
CoolFramework::ResLoader& Loader(MainResources::LoaderSlot& slot) {
    if (!slot)
        slot = std::make_shared<CoolFramework::ResLoader>();
    return *slot;
}
} // namespace

engine::Prefab* MainResources::ResLoad(LoaderSlot& resLoader, const std::string& address) {
    return Loader(resLoader).Load<engine::Prefab>(address);
}

engine::Sprite* MainResources::ResSpriteLoad(LoaderSlot& resLoader, const std::string& address) {
    return Loader(resLoader).Load<engine::Sprite>(address);
}

engine::ContentTexture* MainResources::ResTextureLoad(LoaderSlot& resLoader, const std::string& address) {
    return Loader(resLoader).Load<engine::ContentTexture>(address);
}

engine::SkeletonDataAsset* MainResources::ResSkeletonLoad(LoaderSlot& resLoader, const std::string& address) {
    return Loader(resLoader).Load<engine::SkeletonDataAsset>(address);
}

engine::AnimationClip* MainResources::ResAnimationLoad(LoaderSlot& resLoader, const std::string& address) {
    return Loader(resLoader).Load<engine::AnimationClip>(address);
}

engine::AudioClip* MainResources::ResAudioClipLoad(LoaderSlot& resLoader, const std::string& address) {
    return Loader(resLoader).Load<engine::AudioClip>(address);
}

engine::GameObject* MainResources::CreateGO(LoaderSlot& resLoader, const std::string& address,
                                            engine::Transform* parent, float x, float y, float z) {
    engine::Prefab* prefab = ResLoad(resLoader, address);
    if (!prefab) {
        engine::Log::Error("CreateGO: no scene-object template at " + address);
        return nullptr;
    }
    engine::GameObject* go = prefab->Instantiate(nullptr);
    engine::Transform* t = go->transform();
    // Placed while it has no parent, so these are world values. With an unrotated, unscaled parent
    // at x 10, asking for x 3 leaves a local x of -7.
    t->SetPosition({x, y, z});
    t->SetRotation(engine::Quaternion::Identity());
    t->SetParent(parent, true);
    // Comes after attaching, so the local scale is 1 whatever SetParent made of it, and the
    // parent's scale applies.
    t->SetLocalScale({1, 1, 1});
    return go;
}

void MainResources::DestroyGO(engine::GameObject* go) {
    engine::Object::Destroy(go);
}

void MainResources::ReleaseResLoader(LoaderSlot& resLoader) {
    // An empty slot is accepted, so a second release does nothing.
    if (!resLoader)
        return;
    resLoader->ReleaseAll();
    resLoader.reset();
}

void MainResources::BindObjectPool(LoaderSlot& resLoader, engine::Transform* objectPool) {
    engine::Ref<engine::Transform> pool = objectPool;
    // The callbacks capture the slot by reference: after a release the next creation fills it
    // again, and both then work on the new loader.
    CommonObjectPool::SetHost({
        .CreateGO =
            [&resLoader](const std::string& address, engine::Transform* parent, engine::Vector3 p) {
                return CreateGO(resLoader, address, parent, p.x, p.y, p.z);
            },
        .ObjectPool = [pool] { return pool.Get(); },
        .ReleaseResLoader = [&resLoader] { ReleaseResLoader(resLoader); },
    });
}
