// Main's Resources section: the facade's loads, CreateGO, DestroyGO and ReleaseResLoader
// over Main's own loader slot (resLoader), made on first use.
#include "launcher/Main.h"

#include "resources/MainResources.h"

// LoadAsset sends AssetKind::Template here and its other five kinds to the loads below, so a new
// kind needs a case there as well. InstantiateTemplate also loads through this and creates nothing
// when the result is null.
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

// Unlike the loads, this leaves resLoader out, so an object can be destroyed whether or not a
// loader exists.
void Main::DestroyGO(engine::GameObject* go) {
    MainResources::DestroyGO(go);
}

// WarmUpShaders uses the same slot, so a loader it made is released here too.
void Main::ReleaseResLoader() {
    MainResources::ReleaseResLoader(resLoader);
}
