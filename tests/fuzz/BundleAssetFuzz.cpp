// One asset's bytes as a bundle entry holds them (the checksum of the bundle file is
// past): the first byte picks the kind, the rest is the payload. The asset, or
// BundleError naming the source and the asset.
#include "engine/content/AssetDecoder.h"
#include "engine/content/BundleFile.h"
#include "tests/fuzz/FuzzTarget.h"

KESTREL_FUZZ_TARGET(bundle_asset) {
    if (size < 1)
        return 0;
    const auto kind = static_cast<engine::AssetKind>(data[0] % 11 + 1);
    const std::string bytes = kestrel::fuzz::AsText(data + 1, size - 1);
    try {
        switch (kind) {
        case engine::AssetKind::Sprite:
            engine::ParseSpriteSpec("asset", bytes, "input.bundle");
            break;
        case engine::AssetKind::SpriteAtlas:
            engine::ParseAtlasSpec("asset", bytes, "input.bundle");
            break;
        default:
            engine::DecodeAsset(kind, "asset", bytes, "input.bundle");
        }
    } catch (const engine::BundleError&) {
    }
    return 0;
}
