#include "resources/MainResources.h"

#include "engine/core/Log.h"
#include "ui/CommonObjectPool.h"

namespace {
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
    t->SetPosition({x, y, z});
    t->SetRotation(engine::Quaternion::Identity());
    t->SetParent(parent, true);
    t->SetLocalScale({1, 1, 1});
    return go;
}

void MainResources::DestroyGO(engine::GameObject* go) {
    engine::Object::Destroy(go);
}

void MainResources::ReleaseResLoader(LoaderSlot& resLoader) {
    if (!resLoader)
        return;
    resLoader->ReleaseAll();
    resLoader.reset();
}

void MainResources::BindObjectPool(LoaderSlot& resLoader, engine::Transform* objectPool) {
    engine::Ref<engine::Transform> pool = objectPool;
    CommonObjectPool::SetHost({
        .CreateGO =
            [&resLoader](const std::string& address, engine::Transform* parent, engine::Vector3 p) {
                return CreateGO(resLoader, address, parent, p.x, p.y, p.z);
            },
        .ObjectPool = [pool] { return pool.Get(); },
        .ReleaseResLoader = [&resLoader] { ReleaseResLoader(resLoader); },
    });
}

// Main's members of the same names, when Main declares them.
// (The build defines KESTREL_RESOURCES_WITH_MAIN when the launcher is in the tree; a
// flag rather than a header test, so that an incremental build notices Main arriving.)
#if KESTREL_RESOURCES_WITH_MAIN
#include "launcher/Main.h"
#endif
#ifdef KESTREL_MAIN_RESOURCE_OPS

namespace {
// Whatever links Main's resource members below gets Main's pool and setting hooks too;
// the client never has to remember them.
[[maybe_unused]] const bool kMainHooksInstalled = (MainResources::InstallMainHooks(), true);
} // namespace

engine::Prefab* Main::ResLoad(const std::string& address) {
    return MainResources::ResLoad(resLoader, address);
}

engine::Sprite* Main::ResSpriteLoad(const std::string& address) {
    return MainResources::ResSpriteLoad(resLoader, address);
}

engine::Texture2D* Main::ResTextureLoad(const std::string& address) {
    return MainResources::ResTextureLoad(resLoader, address);
}

engine::SkeletonDataAsset* Main::ResSkeletonLoad(const std::string& address) {
    return MainResources::ResSkeletonLoad(resLoader, address);
}

engine::AnimationClip* Main::ResAnimationLoad(const std::string& address) {
    return MainResources::ResAnimationLoad(resLoader, address);
}

engine::AudioClip* Main::ResAudioClipLoad(const std::string& address) {
    return MainResources::ResAudioClipLoad(resLoader, address);
}

engine::GameObject* Main::CreateGO(const std::string& address, engine::Transform* parent, float x, float y,
                                   float z) {
    return MainResources::CreateGO(resLoader, address, parent, x, y, z);
}

void Main::DestroyGO(engine::GameObject* go) {
    MainResources::DestroyGO(go);
}

void Main::ReleaseResLoader() {
    MainResources::ReleaseResLoader(resLoader);
}
#endif
