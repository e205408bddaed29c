// The resource operations of the root component's facade for hot-fix code (ResLoad,
// ResSpriteLoad, ..., CreateGO, DestroyGO, ReleaseResLoader). The root component owns
// the loader slot (Main::resLoader) and its members of these names forward here; each
// load makes the loader when the slot is empty.
//
//   std::shared_ptr<CoolFramework::ResLoader> resLoader;
//   auto* go = MainResources::CreateGO(resLoader, "UI_4/Loading/LoadingPanel", parent, 0, 0, 0);
//   MainResources::ReleaseResLoader(resLoader);        // next load starts a new loader
#pragma once

#include "engine/content/ContentAssets.h"
#include "engine/core/GameObject.h"
#include "resources/ResLoader.h"

#include <memory>
#include <string>

class MainResources {
public:
    using LoaderSlot = std::shared_ptr<CoolFramework::ResLoader>;

    // Synchronous loads by path through the loader (its path mapping); nothing when
    // the resource is missing or of another type.
    static engine::Prefab* ResLoad(LoaderSlot& resLoader, const std::string& address);
    static engine::Sprite* ResSpriteLoad(LoaderSlot& resLoader, const std::string& address);
    static engine::ContentTexture* ResTextureLoad(LoaderSlot& resLoader, const std::string& address);
    static engine::SkeletonDataAsset* ResSkeletonLoad(LoaderSlot& resLoader, const std::string& address);
    static engine::AnimationClip* ResAnimationLoad(LoaderSlot& resLoader, const std::string& address);
    static engine::AudioClip* ResAudioClipLoad(LoaderSlot& resLoader, const std::string& address);

    // A copy of the template at world (x, y, z) without rotation, attached to parent
    // keeping that position, local scale 1. nullptr (logged) when the template is missing.
    static engine::GameObject* CreateGO(LoaderSlot& resLoader, const std::string& address,
                                        engine::Transform* parent, float x, float y, float z);
    static void DestroyGO(engine::GameObject* go);
    // Releases everything loaded through the loader and drops it.
    static void ReleaseResLoader(LoaderSlot& resLoader);

    // Points the object pool at this loader slot and pool node (the slot must outlive
    // the pool's use of it: it is the root component's field).
    static void BindObjectPool(LoaderSlot& resLoader, engine::Transform* objectPool);
};
