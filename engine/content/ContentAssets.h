// The data-only asset types that bundles and built-in resources hand out, and the
// requested-type tags that choose between them. Nothing here draws or plays: the
// graphics and audio layers read these.
//
//   auto* clip = bundle->LoadAsset<engine::AudioClip>("hit");   // nullptr when absent
//   clip->Frequency(); clip->Samples();
#pragma once

#include "engine/content/BundleFile.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/gfx/Texture2D.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class AssetBundle;
class AssetBundleManifest;

// The texture type content hands out: CPU pixels, uploaded to GL on first draw.
using ContentTexture = Texture2D;

// A rectangle of a texture with pivot and nine-slice border, in pixels.
class Sprite final : public Object {
public:
    Sprite(std::string name, Ref<ContentTexture> texture, Rect rect, Vector2 pivot, Vector4 border,
           float pixelsPerUnit)
        : Object(std::move(name)), m_texture(texture), m_rect(rect), m_pivot(pivot), m_border(border),
          m_pixelsPerUnit(pixelsPerUnit) {}
    ContentTexture* Texture() const { return m_texture.Get(); }
    Rect GetRect() const { return m_rect; }
    Vector2 Pivot() const { return m_pivot; }
    Vector4 Border() const { return m_border; }
    float PixelsPerUnit() const { return m_pixelsPerUnit; }

private:
    Ref<ContentTexture> m_texture;
    Rect m_rect;
    Vector2 m_pivot;
    Vector4 m_border;
    float m_pixelsPerUnit;
};

// Sprites cut from one texture.
class SpriteAtlas final : public Object {
public:
    SpriteAtlas(std::string name, Ref<ContentTexture> texture, std::vector<Ref<Sprite>> sprites)
        : Object(std::move(name)), m_texture(texture), m_sprites(std::move(sprites)) {}
    ContentTexture* Texture() const { return m_texture.Get(); }
    Sprite* GetSprite(std::string_view name) const;
    int SpriteCount() const { return static_cast<int>(m_sprites.size()); }

private:
    Ref<ContentTexture> m_texture;
    std::vector<Ref<Sprite>> m_sprites;
};

class TextAsset final : public Object {
public:
    TextAsset(std::string name, std::string bytes) : Object(std::move(name)), m_bytes(std::move(bytes)) {}
    const std::string& Text() const { return m_bytes; }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// GLSL ES sources of a shader, pass by pass, with the pass tags the pipeline filters on.
class ShaderAsset final : public Object {
public:
    struct Pass {
        std::string name;
        std::map<std::string, std::string> tags;
        std::string vertex;
        std::string fragment;
    };
    ShaderAsset(std::string name, std::string shaderName, std::vector<Pass> passes)
        : Object(std::move(name)), m_shaderName(std::move(shaderName)), m_passes(std::move(passes)) {}
    // The name materials find the shader by ("Hidden/Blur"), which may differ from the asset name.
    const std::string& ShaderName() const { return m_shaderName; }
    const std::vector<Pass>& Passes() const { return m_passes; }

private:
    std::string m_shaderName;
    std::vector<Pass> m_passes;
};

// Shader variants to compile ahead of use, so the first frame that draws with them does
// not stall. WarmUp compiles each variant's pass (every pass when "pass" is empty) with
// its keywords on the current graphics context; shaders or passes not known by name are
// skipped, and without a context nothing is compiled. A pass that fails logs its error
// once, as a draw with it would.
class ShaderVariantCollection final : public Object {
public:
    struct Variant {
        std::string shader;
        std::string pass;
        std::vector<std::string> keywords;
    };
    ShaderVariantCollection(std::string name, std::vector<Variant> variants)
        : Object(std::move(name)), m_variants(std::move(variants)) {}
    const std::vector<Variant>& Variants() const { return m_variants; }
    int VariantCount() const { return static_cast<int>(m_variants.size()); }
    int ShaderCount() const;
    bool IsWarmedUp() const { return m_warmedUp; }
    void WarmUp();

private:
    std::vector<Variant> m_variants;
    bool m_warmedUp = false;
};

// PCM samples as signed 16-bit, channels interleaved.
class AudioClip final : public Object {
public:
    AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
        : Object(std::move(name)), m_channels(channels), m_frequency(frequency),
          m_samples(std::move(samples)) {}
    int Channels() const { return m_channels; }
    int Frequency() const { return m_frequency; }
    // Sample frames (one sample per channel each).
    int SampleFrames() const { return m_channels ? static_cast<int>(m_samples.size()) / m_channels : 0; }
    float Length() const { return m_frequency ? static_cast<float>(SampleFrames()) / m_frequency : 0; }
    const std::vector<int16_t>& Samples() const { return m_samples; }

private:
    int m_channels, m_frequency;
    std::vector<int16_t> m_samples;
};

// Keyframed float curves on object paths, and the animation events along the clip.
class AnimationClip final : public Object {
public:
    struct Key {
        float time;
        float value;
    };
    struct Curve {
        std::string path;
        std::string property;
        std::vector<Key> keys;
        // Linear between keys, clamped outside them.
        float Evaluate(float time) const;
    };
    struct Event {
        float time;
        std::string functionName;
        std::string stringParameter;
    };
    AnimationClip(std::string name, float length, float frameRate, std::string wrapMode,
                  std::vector<Curve> curves, std::vector<Event> events)
        : Object(std::move(name)), m_length(length), m_frameRate(frameRate), m_wrapMode(std::move(wrapMode)),
          m_curves(std::move(curves)), m_events(std::move(events)) {}
    float Length() const { return m_length; }
    float FrameRate() const { return m_frameRate; }
    const std::string& WrapMode() const { return m_wrapMode; }
    const std::vector<Curve>& Curves() const { return m_curves; }
    const std::vector<Event>& Events() const { return m_events; }

private:
    float m_length, m_frameRate;
    std::string m_wrapMode;
    std::vector<Curve> m_curves;
    std::vector<Event> m_events;
};

// Skeletal-animation data: the parsed JSON export of the skeleton tool, with its bone
// and animation names at hand. The skeletal runtime reads the document.
class SkeletonDataAsset final : public Object {
public:
    SkeletonDataAsset(std::string name, nlohmann::json document);
    const nlohmann::json& Document() const { return m_document; }
    const std::vector<std::string>& BoneNames() const { return m_bones; }
    const std::vector<std::string>& AnimationNames() const { return m_animations; }

private:
    nlohmann::json m_document;
    std::vector<std::string> m_bones;
    std::vector<std::string> m_animations;
};

// What a caller asks a bundle or the built-in store for.
enum class AssetType {
    Any,
    Prefab,
    Texture2D,
    Sprite,
    SpriteAtlas,
    TextAsset,
    Shader,
    ShaderVariantCollection,
    AudioClip,
    AnimationClip,
    SkeletonData,
    AssetBundleManifest,
    AssetBundle,
};

const char* AssetTypeName(AssetType type);
// Whether an entry of this kind can be loaded as type (a texture also loads as a sprite
// covering all of it).
bool KindProvides(AssetKind kind, AssetType type);

template <class T> struct AssetTypeOf { static constexpr AssetType value = AssetType::Any; };
#define KESTREL_ASSET_TYPE(T, tag)                                                                           \
    template <> struct AssetTypeOf<T> { static constexpr AssetType value = AssetType::tag; }
KESTREL_ASSET_TYPE(Prefab, Prefab);
KESTREL_ASSET_TYPE(Texture2D, Texture2D);
KESTREL_ASSET_TYPE(Sprite, Sprite);
KESTREL_ASSET_TYPE(SpriteAtlas, SpriteAtlas);
KESTREL_ASSET_TYPE(TextAsset, TextAsset);
KESTREL_ASSET_TYPE(ShaderAsset, Shader);
KESTREL_ASSET_TYPE(ShaderVariantCollection, ShaderVariantCollection);
KESTREL_ASSET_TYPE(AudioClip, AudioClip);
KESTREL_ASSET_TYPE(AnimationClip, AnimationClip);
KESTREL_ASSET_TYPE(SkeletonDataAsset, SkeletonData);
KESTREL_ASSET_TYPE(AssetBundleManifest, AssetBundleManifest);
KESTREL_ASSET_TYPE(AssetBundle, AssetBundle);
#undef KESTREL_ASSET_TYPE

} // namespace engine
