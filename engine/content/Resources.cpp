/*
 * Turns a path without extension and an asset type into a decoded object, and holds the result in
 * one mutex-guarded table that the main thread and the content thread share. A load looks in the
 * table, then reads and decodes the file and stores the object. Sprites and atlases call back into
 * the same load for their texture, so the lock covers just the table accesses and not the
 * decoding. Unloading takes objects out of the table before it destroys them.
 */
#include "engine/content/Resources.h"

#include "engine/content/AssetDecoder.h"
#include "engine/content/ContentWorker.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefab.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Store {
    std::mutex mutex;
    std::string root;
    std::map<std::pair<std::string, AssetType>, std::shared_ptr<Object>> loaded;
};

Store& TheStore() {
    static Store store;
    return store;
}

// type is matched against the request and keys the table; kind tells Decode how to treat the
// bytes. They differ for a Sprite made from a .png.
struct Candidate {
    AssetType type;
    AssetKind kind;
    const char* extension;
};

// In the order Any tries them.
constexpr Candidate kCandidates[] = {
    {AssetType::Prefab, AssetKind::Prefab, ".prefab"},
    {AssetType::Texture2D, AssetKind::Texture, ".png"},
    {AssetType::Sprite, AssetKind::Sprite, ".sprite"},
    {AssetType::Sprite, AssetKind::Texture, ".png"},
    {AssetType::SpriteAtlas, AssetKind::SpriteAtlas, ".atlas"},
    {AssetType::TextAsset, AssetKind::Text, ".txt"},
    {AssetType::TextAsset, AssetKind::Text, ".json"},
    {AssetType::TextAsset, AssetKind::Text, ".bytes"},
    {AssetType::TextAsset, AssetKind::Text, ".xml"},
    {AssetType::Shader, AssetKind::Shader, ".shader"},
    {AssetType::ShaderVariantCollection, AssetKind::ShaderVariantCollection, ".shadervariants"},
    {AssetType::AudioClip, AssetKind::AudioClip, ".wav"},
    {AssetType::AnimationClip, AssetKind::AnimationClip, ".anim"},
    {AssetType::SkeletonData, AssetKind::SkeletonData, ".skeleton"},
    {AssetType::AssetBundleManifest, AssetKind::Manifest, ".manifest"},
};

bool ReadFile(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

std::shared_ptr<Object> Find(const std::string& path, AssetType type) {
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    auto it = store.loaded.find({path, type});
    return it == store.loaded.end() ? nullptr : it->second;
}

// emplace leaves an existing entry alone, so when two threads decode the same path at once, both
// get the object stored first and the later one is dropped.
std::shared_ptr<Object> Keep(const std::string& path, AssetType type, std::shared_ptr<Object> object) {
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    return store.loaded.emplace(std::pair{path, type}, std::move(object)).first->second;
}

std::shared_ptr<Object> LoadPath(const std::string& path, AssetType type);

std::shared_ptr<Sprite> SpriteOf(const SpriteSpec& spec, const std::string& source) {
    auto texture = std::static_pointer_cast<ContentTexture>(LoadPath(spec.texture, AssetType::Texture2D));
    Rect rect = spec.wholeTexture
                    ? Rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()))
                    : spec.rect;
    // An edge equal to the texture size passes: on a texture 64 wide, an xMax of 64 is accepted
    // and 80 throws.
    if (rect.x < 0 || rect.y < 0 || rect.xMax() > texture->Width() || rect.yMax() > texture->Height())
        throw BundleError(
            fmt::format("{}: sprite {}: rect lies outside texture {}", source, spec.name, spec.texture));
    return std::make_shared<Sprite>(spec.name, Ref<ContentTexture>(texture.get()), rect, spec.pivot,
                                    spec.border, spec.pixelsPerUnit);
}

std::shared_ptr<Object> Decode(const std::string& path, const Candidate& c, const std::string& bytes,
                               const std::string& source) {
    const std::string name = fs::path(path).filename().string();
    if (c.type == AssetType::Sprite && c.kind == AssetKind::Texture) {
        SpriteSpec spec;
        spec.name = name;
        spec.texture = path;
        spec.wholeTexture = true;
        return SpriteOf(spec, source);
    }
    if (c.kind == AssetKind::Sprite)
        return SpriteOf(ParseSpriteSpec(name, bytes, source), source);
    if (c.kind == AssetKind::SpriteAtlas) {
        const AtlasSpec atlas = ParseAtlasSpec(name, bytes, source);
        auto texture =
            std::static_pointer_cast<ContentTexture>(LoadPath(atlas.texture, AssetType::Texture2D));
        std::vector<Ref<Sprite>> sprites;
        for (const auto& s : atlas.sprites) {
            // Each sprite gets its own table entry: coin in atlas UI/Icons is stored as
            // UI/Icons#coin. The atlas refers to whatever Keep returns, which may be a sprite
            // stored earlier.
            auto sprite = Keep(path + "#" + s.name, AssetType::Sprite, SpriteOf(s, source));
            sprites.emplace_back(static_cast<Sprite*>(sprite.get()));
        }
        return std::make_shared<SpriteAtlas>(name, Ref<ContentTexture>(texture.get()), std::move(sprites));
    }
    return DecodeAsset(c.kind, name, bytes, source);
}

// Throws BundleError saying what was wrong.
std::shared_ptr<Object> LoadPath(const std::string& path, AssetType type) {
    if (!IsSafeRelativePath(path))
        throw BundleError(fmt::format("Resources: invalid path {}", path));
    for (const auto& c : kCandidates) {
        if (type != AssetType::Any && c.type != type)
            continue;
        // Any is not used as a key. If UI/Hero exists just as a .png, loading it as Any stores it
        // under Texture2D, where a later typed request finds it.
        const AssetType key = type == AssetType::Any ? c.type : type;
        if (auto found = Find(path, key))
            return found;
        const fs::path file = fs::path(Resources::Root()) / (path + c.extension);
        std::string bytes;
        // A missing file moves on to the next candidate, but a file that opens and fails to decode
        // throws and ends the search.
        if (!ReadFile(file, bytes))
            continue;
        // Decode runs without the lock because it may enter LoadPath again, and one thread can't
        // lock a std::mutex twice.
        return Keep(path, key, Decode(path, c, bytes, file.string()));
    }
    throw BundleError(fmt::format("Resources: no {} at {}", AssetTypeName(type), path));
}

} // namespace

// Affects later file reads; paths already in the table still return what was loaded from the
// former folder.
void Resources::SetRoot(std::string folder) {
    std::lock_guard lock(TheStore().mutex);
    TheStore().root = std::move(folder);
}

std::string Resources::Root() {
    {
        std::lock_guard lock(TheStore().mutex);
        if (!TheStore().root.empty())
            return TheStore().root;
    }
    return Paths::PackagedPath() + "/Resources";
}

// The returned pointer doesn't own the asset. The table does, so the pointer must not be used
// after UnloadAsset or UnloadAll.
Object* Resources::Load(const std::string& path, AssetType type) {
    try {
        return LoadPath(path, type).get();
    } catch (const std::exception& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

// Both lambdas share the result and error boxes: the work fills them and the completion reads
// them, so the work never touches the request. An empty error means success.
std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& path, AssetType type) {
    auto request = std::make_shared<ResourceRequest>();
    auto result = std::make_shared<std::shared_ptr<Object>>();
    auto error = std::make_shared<std::string>();
    ContentWorker::Run(
        [path, type, result, error] {
            try {
                *result = LoadPath(path, type);
            } catch (const std::exception& e) {
                *error = e.what();
            }
        },
        [request, result, error] {
            if (!error->empty())
                Log::Error(*error);
            // The asset is set before Complete so that callbacks run by it find asset() filled;
            // after a failure it is null.
            request->m_asset = result->get();
            result->reset();
            request->Complete(*error);
        });
    return request;
}

void Resources::UnloadAsset(Object* asset) {
    if (!asset)
        return;
    if (dynamic_cast<Prefab*>(asset)) {
        Log::Error(
            fmt::format("Resources.UnloadAsset: {} is a scene-object template and is not unloaded on its own",
                        asset->Name()));
        return;
    }
    // Declared outside the locked block: it keeps the object alive after its entry is erased, and
    // lets DestroyImmediate run with the mutex free.
    std::shared_ptr<Object> keep;
    {
        auto& store = TheStore();
        std::lock_guard lock(store.mutex);
        for (auto it = store.loaded.begin(); it != store.loaded.end(); ++it)
            if (it->second.get() == asset) {
                keep = std::move(it->second);
                store.loaded.erase(it);
                break;
            }
    }
    if (!keep) {
        Log::Error(fmt::format("Resources.UnloadAsset: {} is not a loaded built-in resource", asset->Name()));
        return;
    }
    Object::DestroyImmediate(asset);
}

void Resources::UnloadAll() {
    std::map<std::pair<std::string, AssetType>, std::shared_ptr<Object>> loaded;
    {
        std::lock_guard lock(TheStore().mutex);
        // The swap empties the table in one step under the lock. The local map then holds the
        // objects until the function returns, so the loop's pointers stay valid.
        loaded.swap(TheStore().loaded);
    }
    for (auto& [key, object] : loaded)
        Object::DestroyImmediate(object.get());
}

} // namespace engine
