/*
 * Holds the parts of the asset types that need more than an accessor: lookups by name, shader
 * warm-up, curve evaluation and the name lists of a skeleton. It also maps requested asset types
 * to display names and to the entry kinds that can satisfy them. The asset data is fixed at
 * construction; WarmUp is the one method here that changes its object, by setting a flag.
 */
#include "engine/content/ContentAssets.h"

#include "engine/gfx/Shader.h"

#include <algorithm>
#include <set>

namespace engine {

// A linear search that skips empty references. The first match wins, and an unknown name gives
// nullptr.
Sprite* SpriteAtlas::GetSprite(std::string_view name) const {
    for (const auto& s : m_sprites)
        if (s && s->Name() == name)
            return s.Get();
    return nullptr;
}

// Counts distinct names: three variants of two shaders give 2. Names that no shader answers to are
// counted too.
int ShaderVariantCollection::ShaderCount() const {
    std::set<std::string> shaders;
    for (const auto& v : m_variants)
        shaders.insert(v.shader);
    return static_cast<int>(shaders.size());
}

void ShaderVariantCollection::WarmUp() {
    for (const auto& v : m_variants) {
        const std::shared_ptr<Shader> shader = Shader::Find(v.shader);
        if (!shader)
            continue;
        // As a set, repeated keywords and their order make no difference to the variant asked for.
        const std::set<std::string> keywords(v.keywords.begin(), v.keywords.end());
        // ProgramOrZero keeps the compiled program for later draws and logs a failure
        // once, so a draw with a broken pass does not log it again.
        if (v.pass.empty()) {
            for (int pass = 0; pass < shader->PassCount(); ++pass)
                shader->ProgramOrZero(pass, keywords);
        } else if (const int pass = shader->FindPass(v.pass); pass >= 0) {
            shader->ProgramOrZero(pass, keywords);
        }
    }
    // Set even when shaders were skipped or failed, so it says that warm-up ran, not that each
    // variant compiled. The flag does not stop a second call from going through the list again.
    m_warmedUp = true;
}

// Needs keys in ascending time order, as the binary search relies on it. With keys at 0 and 2,
// time 0.5 lies at fraction 0.25 between their values. Without keys the result is 0.
float AnimationClip::Curve::Evaluate(float time) const {
    if (keys.empty())
        return 0;
    if (time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    // The two clamps above leave a time strictly between the first and last key, so both next and
    // the key before it exist. When two keys share a time, that exact time takes the later one's
    // value.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    auto prev = next - 1;
    const float span = next->time - prev->time;
    return span <= 0 ? next->value : Mathf::Lerp(prev->value, next->value, (time - prev->time) / span);
}

// Missing or oddly typed sections leave the lists empty instead of failing. Bones without a string
// name are skipped, so an index into BoneNames() can differ from the one in the document.
// Animation names come out sorted, since nlohmann::json orders object keys.
SkeletonDataAsset::SkeletonDataAsset(std::string name, nlohmann::json document)
    : Object(std::move(name)), m_document(std::move(document)) {
    if (m_document.contains("bones") && m_document["bones"].is_array())
        for (const auto& b : m_document["bones"])
            if (b.is_object() && b.contains("name") && b["name"].is_string())
                m_bones.push_back(b["name"].get<std::string>());
    if (m_document.contains("animations") && m_document["animations"].is_object())
        for (const auto& [key, value] : m_document["animations"].items())
            m_animations.push_back(key);
}

const char* AssetTypeName(AssetType type) {
    switch (type) {
    case AssetType::Any:
        return "Object";
    case AssetType::Prefab:
        return "Prefab";
    case AssetType::Texture2D:
        return "Texture2D";
    case AssetType::Sprite:
        return "Sprite";
    case AssetType::SpriteAtlas:
        return "SpriteAtlas";
    case AssetType::TextAsset:
        return "TextAsset";
    case AssetType::Shader:
        return "Shader";
    case AssetType::ShaderVariantCollection:
        return "ShaderVariantCollection";
    case AssetType::AudioClip:
        return "AudioClip";
    case AssetType::AnimationClip:
        return "AnimationClip";
    case AssetType::SkeletonData:
        return "SkeletonDataAsset";
    case AssetType::AssetBundleManifest:
        return "AssetBundleManifest";
    case AssetType::AssetBundle:
        return "AssetBundle";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a tag added without a case.
    return "Object";
}

// The relation runs one way: a texture entry satisfies a request for a sprite, but a sprite entry
// does not satisfy one for a texture.
bool KindProvides(AssetKind kind, AssetType type) {
    switch (type) {
    case AssetType::Any:
        return true;
    case AssetType::Prefab:
        return kind == AssetKind::Prefab;
    case AssetType::Texture2D:
        return kind == AssetKind::Texture;
    case AssetType::Sprite:
        return kind == AssetKind::Sprite || kind == AssetKind::Texture;
    case AssetType::SpriteAtlas:
        return kind == AssetKind::SpriteAtlas;
    case AssetType::TextAsset:
        return kind == AssetKind::Text;
    case AssetType::Shader:
        return kind == AssetKind::Shader;
    case AssetType::ShaderVariantCollection:
        return kind == AssetKind::ShaderVariantCollection;
    case AssetType::AudioClip:
        return kind == AssetKind::AudioClip;
    case AssetType::AnimationClip:
        return kind == AssetKind::AnimationClip;
    case AssetType::SkeletonData:
        return kind == AssetKind::SkeletonData;
    case AssetType::AssetBundleManifest:
        return kind == AssetKind::Manifest;
    // No entry kind stands for a whole bundle, so such a request never matches an entry.
    case AssetType::AssetBundle:
        return false;
    }
    return false;
}

} // namespace engine
