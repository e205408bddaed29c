/*
 * Turns a JSON content description into bundle files plus one manifest bundle. Build works in two
 * stages: it first reads, checks and packs every asset into writers held in memory, then checks
 * the dependency graph, and touches the output folder only after that. AddAsset handles one asset
 * and reports back through sets owned by Build, which lets Build compare sprite references with
 * the textures of the same bundle. Failures found by these checks surface as BundleError, so the
 * first problem ends the build.
 */
#include "engine/content/BundleBuilder.h"

#include "engine/content/AssetBundleManifest.h"
#include "engine/content/AssetDecoder.h"
#include "engine/content/BundleFile.h"
#include "engine/core/JsonReader.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A bundle that has passed its own checks but is not on disk yet. The writer already holds the
// packed entry bytes, so the contents of all planned bundles are in memory together before the
// first one is written.
struct PlannedBundle {
    std::string name;
    std::vector<std::string> dependencies;
    BundleWriter writer;
};

// Binary mode keeps the bytes exactly as they are on disk. An empty file gives an empty string:
// inserting nothing marks the string stream as failed, but str() still returns what it holds.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw BundleError(fmt::format("{}: cannot read", file.string()));
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Compressible(AssetKind kind) {
    return kind != AssetKind::Texture && kind != AssetKind::AudioClip;
}

// textures collects the texture names of the bundle, used the textures its sprites
// and atlases refer to.
void AddAsset(PlannedBundle& bundle, const Json& asset, const fs::path& root, std::set<std::string>& names,
              std::set<std::string>& textures, std::set<std::string>& used) {
    // Puts the bundle name in front of each message, since an asset name alone may occur in
    // several bundles.
    const auto where = [&](const std::string& what) {
        return fmt::format("bundle {}: {}", bundle.name, what);
    };
    if (!asset.is_object() || !asset.contains("file") || !asset["file"].is_string() ||
        !asset.contains("type") || !asset["type"].is_string())
        throw BundleError(where("every asset needs a \"type\" and a \"file\""));
    const std::string file = asset["file"].get<std::string>();
    // The textual check comes first, so the link check below is only asked about paths without
    // ".." or a leading slash.
    if (!IsSafeRelativePath(file))
        throw BundleError(where(fmt::format("asset file {} must be a path inside the content folder", file)));
    if (const std::string outside = ResolvesOutsideFolder(root.string(), file); !outside.empty())
        throw BundleError(where(fmt::format(
            "asset file {} leads outside the content folder through a symbolic link, to {}", file, outside)));
    // The default name drops folder and extension: "ui/icon.png" becomes "icon". Two files of one
    // type with the same stem in different folders therefore clash unless one of them is given a
    // "name".
    std::string name = fs::path(file).stem().string();
    if (asset.contains("name")) {
        if (!asset["name"].is_string() || asset["name"].get<std::string>().empty())
            throw BundleError(where(fmt::format("asset {}: \"name\" must be a non-empty string", file)));
        name = asset["name"].get<std::string>();
    }
    AssetKind kind;
    const std::string typeName = asset["type"].get<std::string>();
    // "manifest" is a name the kind table knows, but content may not list one; Build creates that
    // entry itself.
    if (!AssetKindFromName(typeName, kind) || kind == AssetKind::Manifest)
        throw BundleError(where(fmt::format("asset {}: unknown asset type \"{}\"", name, typeName)));
    // Names are unique per kind, not per bundle: a texture and a sprite both called "icon" give
    // the keys "2\nicon" and "3\nicon" and can coexist. The number holds no newline, so two
    // different pairs cannot form the same key.
    const std::string key = fmt::format("{}\n{}", static_cast<int>(kind), name);
    if (!names.insert(key).second)
        throw BundleError(where(fmt::format("asset {} of type {} is listed twice", name, typeName)));

    const fs::path path = root / file;
    std::string bytes = ReadAll(path);
    const std::string source = fmt::format("bundle {}: {}", bundle.name, path.string());
    // An atlas yields one sprite entry per sprite it describes, plus the atlas entry added at the
    // end. Its sprites share the key set with stand-alone sprites, so a clash is caught whichever
    // is listed first.
    if (kind == AssetKind::SpriteAtlas) {
        const AtlasSpec atlas = ParseAtlasSpec(name, bytes, source);
        for (const auto& sprite : atlas.sprites) {
            if (!names.insert(fmt::format("{}\n{}", static_cast<int>(AssetKind::Sprite), sprite.name)).second)
                throw BundleError(
                    where(fmt::format("sprite {} of atlas {} is listed twice", sprite.name, name)));
            bundle.writer.Add(sprite.name, AssetKind::Sprite, WriteSpriteSpec(sprite), true);
        }
        used.insert(atlas.texture); // checked once every texture is known
    } else if (kind == AssetKind::Sprite) {
        // Parsing serves as the corruption check here, and its result is needed only for the
        // texture name.
        used.insert(ParseSpriteSpec(name, bytes, source).texture);
    } else {
        DecodeAsset(kind, name, bytes, source); // throws on a corrupt source
        // Recorded under the asset name, not the file name: a texture from "ui/icon.png" named
        // "Panel" must be referred to as "Panel" by sprites.
        if (kind == AssetKind::Texture)
            textures.insert(name);
    }
    // Gives up the source bytes, so it has to follow the parsing and decoding above.
    bundle.writer.Add(name, kind, std::move(bytes), Compressible(kind));
}

// Throws for the first bundle, in manifest order, that has a cycle; names a, b, a would be
// reported as "a -> b -> a". The chain length is looked at only once no cycle was found.
void CheckCycles(const AssetBundleManifest& manifest) {
    for (const auto& name : manifest.GetAllAssetBundles()) {
        auto cycle = manifest.FindCycle(name);
        if (cycle.empty())
            continue;
        throw BundleError(fmt::format("bundle {}: dependency cycle {}", name, fmt::join(cycle, " -> ")));
    }
    if (const std::string deep = manifest.FindTooLongChain(); !deep.empty())
        throw BundleError(fmt::format("bundle {}: depends on a chain of more than {} bundles", deep,
                                      AssetBundleManifest::kMaxDependencyChain));
}

} // namespace

void BundleBuilder::Build(const std::string& contentJsonPath, const std::string& outDir,
                          const std::function<void(const std::string&)>& progress) {
    Json doc;
    try {
        // Only JSON errors are reworded below; the BundleError for an unreadable file passes
        // through unchanged.
        doc = ReadJson(ReadAll(contentJsonPath));
    } catch (const JsonTextError& e) {
        throw BundleError(fmt::format("{}: not valid JSON ({})", contentJsonPath, e.what()));
    }
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        throw BundleError(
            fmt::format("{}: a content description needs a \"bundles\" array", contentJsonPath));
    // For "content/game.json" this is "content". For a bare file name it is empty, and asset paths
    // are then relative to the current directory.
    const fs::path root = fs::path(contentJsonPath).parent_path();

    std::vector<PlannedBundle> bundles;
    std::set<std::string> bundleNames;
    for (const auto& b : doc["bundles"]) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
            throw BundleError(fmt::format("{}: every bundle needs a \"name\"", contentJsonPath));
        PlannedBundle bundle;
        bundle.name = b["name"].get<std::string>();
        // The name is also the output path below outDir, so "ui/common" is allowed and lands in a
        // subfolder. The manifest bundle's name is reserved because Build writes that file itself.
        if (!IsSafeRelativePath(bundle.name) || bundle.name == kManifestBundle)
            throw BundleError(fmt::format("bundle {}: not a valid bundle name", bundle.name));
        if (!bundleNames.insert(bundle.name).second)
            throw BundleError(fmt::format("bundle {}: listed twice", bundle.name));
        if (b.contains("dependencies")) {
            if (!b["dependencies"].is_array())
                throw BundleError(fmt::format("bundle {}: \"dependencies\" must be an array", bundle.name));
            for (const auto& d : b["dependencies"]) {
                if (!d.is_string())
                    throw BundleError(
                        fmt::format("bundle {}: dependencies must be bundle names", bundle.name));
                bundle.dependencies.push_back(d.get<std::string>());
            }
        }
        // Fresh sets for each bundle: two bundles may hold an asset of the same name, and a
        // sprite's texture must be in its own bundle, not merely in a dependency.
        std::set<std::string> names, textures, used;
        if (b.contains("assets")) {
            if (!b["assets"].is_array())
                throw BundleError(fmt::format("bundle {}: \"assets\" must be an array", bundle.name));
            for (const auto& asset : b["assets"])
                AddAsset(bundle, asset, root, names, textures, used);
        }
        // Runs after the whole asset list, so a sprite may be listed before its texture.
        for (const auto& t : used)
            if (!textures.count(t))
                throw BundleError(fmt::format("bundle {}: texture {} used by a sprite is not in the bundle",
                                              bundle.name, t));
        bundles.push_back(std::move(bundle));
    }

    std::vector<AssetBundleManifest::Bundle> entries;
    // A second pass, so a bundle may depend on one listed after it. The test only asks whether the
    // name exists; a bundle naming itself gets past it and is left to CheckCycles.
    for (const auto& b : bundles) {
        for (const auto& d : b.dependencies)
            if (!bundleNames.count(d))
                throw BundleError(
                    fmt::format("bundle {}: dependency {} is not a bundle of this content", b.name, d));
        entries.push_back({b.name, b.dependencies});
    }
    const AssetBundleManifest manifest(kManifestAsset, std::move(entries));
    CheckCycles(manifest);

    // First change to the output folder. Bundles are written one by one, so a failure here leaves
    // those before it in place.
    for (const auto& b : bundles) {
        const fs::path target = fs::path(outDir) / b.name;
        b.writer.Write(target.string());
        if (progress)
            progress(fmt::format("bundle {}: {} assets, {} bytes", b.name, b.writer.Count(),
                                 fs::file_size(target)));
    }
    // Written last, after the bundles it lists. The manifest does not list its own bundle, and the
    // count in the progress line leaves it out too.
    BundleWriter manifestBundle;
    manifestBundle.Add(kManifestAsset, AssetKind::Manifest, manifest.ToJson(), true);
    const fs::path target = fs::path(outDir) / kManifestBundle;
    manifestBundle.Write(target.string());
    if (progress)
        progress(fmt::format("bundle {}: manifest of {} bundles, {} bytes", kManifestBundle, bundles.size(),
                             fs::file_size(target)));
}

} // namespace engine
