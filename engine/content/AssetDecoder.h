// Turns the bytes of one asset (a bundle entry or a built-in file; both use the same
// formats, described in BundleFormat.md) into its asset object. Pure functions of their
// input: safe on the content worker thread. Errors are BundleError naming the source
// and the asset.
#pragma once

#include "engine/content/ContentAssets.h"

#include <memory>
#include <string>

namespace engine {

struct SpriteSpec {
    std::string name;
    std::string texture; // texture entry (bundle) or path (built-in)
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    Vector4 border;
    float pixelsPerUnit = 100;
    bool wholeTexture = false; // no "rect": the whole texture
};

struct AtlasSpec {
    std::string texture;
    std::vector<SpriteSpec> sprites;
};

SpriteSpec ParseSpriteSpec(const std::string& name, const std::string& bytes, const std::string& source);
AtlasSpec ParseAtlasSpec(const std::string& name, const std::string& bytes, const std::string& source);
// The JSON a sprite entry stores.
std::string WriteSpriteSpec(const SpriteSpec& spec);

// Every kind except Sprite and SpriteAtlas, which need their texture resolved by the caller.
std::shared_ptr<Object> DecodeAsset(AssetKind kind, const std::string& name, const std::string& bytes,
                                    const std::string& source);
std::shared_ptr<ContentTexture> DecodeTexture(const std::string& name, const std::string& bytes,
                                              const std::string& source);

} // namespace engine
