/*
 * Opens bundle files and turns their entries into engine objects, keeping each object for later
 * requests. A load goes from name to entry index, then to the map of loaded objects, and decodes
 * only on a miss; sprites and atlases take the same path for the textures and sprites they name.
 * One list owns the open bundles, and Unload closes a bundle, destroys its objects and takes it
 * off that list. The async calls read and decode in a first function given to ContentWorker and
 * publish the result in a second.
 */
#include "engine/content/AssetBundle.h"

#include "engine/content/AssetDecoder.h"
#include "engine/content/ContentWorker.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

namespace engine {

// Held by shared pointer, so an async load can finish with it after the bundle has been deleted.
// file and byName are filled in the constructor and only read afterwards; mutex guards closed and
// loaded.
struct AssetBundle::State {
    std::shared_ptr<BundleFile> file;
    // A multimap because several entries may share a name; FindEntry chooses among them by type
    // and position.
    std::unordered_multimap<std::string, size_t> byName;
    std::mutex mutex;
    // Never goes back to false. It stops a load that is still decoding from storing its object
    // after Unload has emptied the map.
    bool closed = false;
    // (entry, requested type) -> the object made from it.
    std::map<std::pair<size_t, AssetType>, std::shared_ptr<Object>> loaded;
};

namespace {

using State = AssetBundle::State;

// The owner of the open bundles. The list has no lock of its own, so calls that add, remove or
// walk through bundles must not overlap.
std::vector<std::unique_ptr<AssetBundle>>& OpenBundles() {
    static std::vector<std::unique_ptr<AssetBundle>> bundles;
    return bundles;
}

AssetType NaturalType(AssetKind kind) {
    switch (kind) {
    case AssetKind::Prefab:
        return AssetType::Prefab;
    case AssetKind::Texture:
        return AssetType::Texture2D;
    case AssetKind::Sprite:
        return AssetType::Sprite;
    case AssetKind::SpriteAtlas:
        return AssetType::SpriteAtlas;
    case AssetKind::Text:
        return AssetType::TextAsset;
    case AssetKind::Shader:
        return AssetType::Shader;
    case AssetKind::ShaderVariantCollection:
        return AssetType::ShaderVariantCollection;
    case AssetKind::AudioClip:
        return AssetType::AudioClip;
    case AssetKind::AnimationClip:
        return AssetType::AnimationClip;
    case AssetKind::SkeletonData:
        return AssetType::SkeletonData;
    case AssetKind::Manifest:
        return AssetType::AssetBundleManifest;
    }
    // Reached only by a value outside the cases above. FindEntry passes over entries of unknown
    // kind, and each index given to LoadEntry comes from there.
    return AssetType::Any;
}

// Index of the first entry named name that gives type; throws BundleError saying why not.
size_t FindEntry(const State& state, const std::string& name, AssetType type) {
    const auto& entries = state.file->Entries();
    bool unknownKind = false;
    // The entry count doubles as the mark for nothing found, since it is one past the last valid
    // index.
    size_t best = entries.size();
    auto [first, last] = state.byName.equal_range(name);
    for (auto it = first; it != last; ++it) {
        const BundleEntry& e = entries[it->second];
        // Noted and passed over, not refused at once: another entry of the same name may still
        // fit. The unknown kind is reported only if none does.
        if (!IsKnownAssetKind(e.kind)) {
            unknownKind = true;
            continue;
        }
        // The hash map returns equal names in no promised order, so the smallest index is kept:
        // with matches at 7 and 3, entry 3 is used.
        if (KindProvides(static_cast<AssetKind>(e.kind), type))
            best = std::min(best, it->second);
    }
    if (best < entries.size())
        return best;
    if (unknownKind)
        throw BundleError(fmt::format("{}: asset {} has an unknown asset type", state.file->Path(), name));
    throw BundleError(
        fmt::format("{}: no asset named {} of type {}", state.file->Path(), name, AssetTypeName(type)));
}

std::shared_ptr<Object> LoadEntry(State& state, size_t index, AssetType type);

// The static cast rests on FindEntry having chosen an entry that provides Texture2D.
std::shared_ptr<ContentTexture> LoadTextureNamed(State& state, const std::string& name) {
    return std::static_pointer_cast<ContentTexture>(
        LoadEntry(state, FindEntry(state, name, AssetType::Texture2D), AssetType::Texture2D));
}

std::shared_ptr<Sprite> MakeSprite(State& state, const SpriteSpec& spec) {
    // Going through LoadEntry puts the texture in the loaded map, so sprites cut from one texture
    // share a single object.
    auto texture = LoadTextureNamed(state, spec.texture);
    Rect rect = spec.wholeTexture
                    ? Rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()))
                    : spec.rect;
    // A rect may touch the edge but not cross it: in a texture 64 wide, x = 32 with width 32
    // passes, and x = 33 fails.
    if (rect.x < 0 || rect.y < 0 || rect.xMax() > texture->Width() || rect.yMax() > texture->Height())
        throw BundleError(fmt::format("{}: sprite {}: rect lies outside texture {}", state.file->Path(),
                                      spec.name, spec.texture));
    return std::make_shared<Sprite>(spec.name, Ref<ContentTexture>(texture.get()), rect, spec.pivot,
                                    spec.border, spec.pixelsPerUnit);
}

std::shared_ptr<Object> Decode(State& state, const BundleEntry& entry, AssetType type) {
    const std::string& source = state.file->Path();
    const auto kind = static_cast<AssetKind>(entry.kind);
    // A texture asked for as a sprite has no sprite data to parse, so a spec covering the whole
    // picture is made up for it. MakeSprite then asks for the Texture2D form, which does not come
    // back to this branch.
    if (kind == AssetKind::Texture && type == AssetType::Sprite) {
        SpriteSpec spec;
        spec.name = entry.name;
        spec.texture = entry.name;
        spec.wholeTexture = true;
        return MakeSprite(state, spec);
    }
    if (kind == AssetKind::Sprite)
        return MakeSprite(state, ParseSpriteSpec(entry.name, state.file->Read(entry), source));
    if (kind == AssetKind::SpriteAtlas) {
        const AtlasSpec atlas = ParseAtlasSpec(entry.name, state.file->Read(entry), source);
        auto texture = LoadTextureNamed(state, atlas.texture);
        std::vector<Ref<Sprite>> sprites;
        for (const auto& s : atlas.sprites) {
            // Loaded through the shared map, so the atlas holds the same sprite objects that a
            // request for a sprite by name returns.
            auto sprite = LoadEntry(state, FindEntry(state, s.name, AssetType::Sprite), AssetType::Sprite);
            sprites.emplace_back(static_cast<Sprite*>(sprite.get()));
        }
        return std::make_shared<SpriteAtlas>(entry.name, Ref<ContentTexture>(texture.get()),
                                             std::move(sprites));
    }
    return DecodeAsset(kind, entry.name, state.file->Read(entry), source);
}

// Thread-safe: decoding happens outside the lock; a second decoder of the same entry
// loses the race and its object is dropped.
std::shared_ptr<Object> LoadEntry(State& state, size_t index, AssetType type) {
    const BundleEntry& entry = state.file->Entries()[index];
    const auto kind = static_cast<AssetKind>(entry.kind);
    // A texture requested as a sprite gets a key of its own; any other request uses the entry's
    // natural type. Asking for a texture as Any or as Texture2D therefore gives one object, and
    // asking for it as Sprite a second.
    const AssetType key = type == AssetType::Any || !(kind == AssetKind::Texture && type == AssetType::Sprite)
                              ? NaturalType(kind)
                              : AssetType::Sprite;
    {
        std::lock_guard lock(state.mutex);
        if (state.closed)
            throw BundleError(fmt::format("{}: the bundle was unloaded", state.file->Path()));
        if (auto it = state.loaded.find({index, key}); it != state.loaded.end())
            return it->second;
    }
    // The lock must be free here: Decode can call LoadEntry again for a texture or sprite, and a
    // std::mutex cannot be locked twice by one thread.
    std::shared_ptr<Object> object = Decode(state, entry, key);
    std::lock_guard lock(state.mutex);
    // Tested again because Unload may have run during decoding; an object stored now would miss
    // the destruction that Unload gave the others.
    if (state.closed)
        throw BundleError(fmt::format("{}: the bundle was unloaded", state.file->Path()));
    return state.loaded.emplace(std::pair{index, key}, std::move(object)).first->second;
}

std::shared_ptr<Object> LoadNamed(State& state, const std::string& name, AssetType type) {
    if (type == AssetType::AssetBundle)
        throw BundleError(fmt::format("{}: {} cannot be loaded as an AssetBundle", state.file->Path(), name));
    return LoadEntry(state, FindEntry(state, name, type), type);
}

} // namespace

AssetBundle* AssetBundleCreateRequest::assetBundle() const {
    return m_bundle.Get();
}

AssetBundle::AssetBundle(std::shared_ptr<BundleFile> file)
    : Object(file->Path()), m_state(std::make_shared<State>()) {
    // Moved only in the body, because the base class initialiser still reads the path from file.
    m_state->file = std::move(file);
    const auto& entries = m_state->file->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        m_state->byName.emplace(entries[i].name, i);
        // Logged at opening, but the entry stays in byName so that a later request for it can be
        // told the real reason.
        if (!IsKnownAssetKind(entries[i].kind))
            Log::Error(fmt::format("{}: asset {} has an unknown asset type {} and cannot be loaded",
                                   m_state->file->Path(), entries[i].name, entries[i].kind));
    }
}

AssetBundle::~AssetBundle() = default;

// The list takes ownership; the returned pointer is good until the bundle is unloaded.
AssetBundle* AssetBundle::Register(std::shared_ptr<BundleFile> file) {
    auto bundle = std::unique_ptr<AssetBundle>(new AssetBundle(std::move(file)));
    AssetBundle* raw = bundle.get();
    OpenBundles().push_back(std::move(bundle));
    return raw;
}

// A BundleError is logged and turned into a null result, so callers have to test the pointer.
AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
    try {
        return Register(BundleFile::Open(path));
    } catch (const BundleError& e) {
        Log::Error(fmt::format("AssetBundle: {}", e.what()));
        return nullptr;
    }
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    // Shared by the two functions below: the first fills it, the second reads it afterwards. A
    // null file means that opening failed and error says why.
    auto opened = std::make_shared<std::shared_ptr<BundleFile>>();
    auto error = std::make_shared<std::string>();
    ContentWorker::Run(
        [path, opened, error] {
            try {
                *opened = BundleFile::Open(path);
            } catch (const BundleError& e) {
                *error = e.what();
            }
        },
        [request, opened, error] {
            // Registering waits for this second function because the list of open bundles has no
            // lock. The bundle is set before Complete, so whoever is told of the end finds it in
            // place.
            if (*opened)
                request->m_bundle = Register(std::move(*opened));
            else
                Log::Error(fmt::format("AssetBundle: {}", *error));
            request->Complete(*error);
        });
    return request;
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<AssetBundle*> out;
    for (auto& b : OpenBundles())
        out.push_back(b.get());
    return out;
}

void AssetBundle::UnloadAllAssetBundles() {
    // Unload takes the bundle off the list, which ends the loop. Walking the vector with iterators
    // would break as elements are erased.
    while (!OpenBundles().empty())
        OpenBundles().back()->Unload();
}

const std::string& AssetBundle::Path() const {
    return m_state->file->Path();
}

// The pointer is not owned by the caller: the object lives in the loaded map until Unload destroys
// it. A failure is logged and gives null.
Object* AssetBundle::LoadAsset(const std::string& name, AssetType type) {
    try {
        return LoadNamed(*m_state, name, type).get();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("AssetBundle: {}", e.what()));
        return nullptr;
    }
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& name, AssetType type) {
    auto request = std::make_shared<AssetBundleRequest>();
    auto result = std::make_shared<std::shared_ptr<Object>>();
    auto error = std::make_shared<std::string>();
    // Both functions capture the state and not the bundle, which may be deleted before they run.
    ContentWorker::Run(
        [state = m_state, name, type, result, error] {
            try {
                *result = LoadNamed(*state, name, type);
            } catch (const std::exception& e) {
                *error = e.what();
            }
        },
        [state = m_state, request, result, error] {
            // The bundle may have been unloaded after the read finished.
            bool closed;
            {
                std::lock_guard lock(state->mutex);
                closed = state->closed;
            }
            // With a result but a closed bundle, error is still empty, so the unloaded message is
            // filled in and m_asset stays unset. If the load itself failed, its own message is
            // kept.
            if (*result && !closed)
                request->m_asset = result->get();
            else if (error->empty())
                *error = fmt::format("{}: the bundle was unloaded", state->file->Path());
            if (!error->empty())
                Log::Error(fmt::format("AssetBundle: {}", *error));
            // Gives up this share of the object before completion is announced, so the request
            // does not keep it alive beside the loaded map.
            result->reset();
            request->Complete(*error);
        });
    return request;
}

void AssetBundle::Unload() {
    std::map<std::pair<size_t, AssetType>, std::shared_ptr<Object>> loaded;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closed = true;
        // Swapped into a local map, so the objects are destroyed after the lock is released;
        // closed is set under the same lock, so nothing can be added to the emptied map.
        loaded.swap(m_state->loaded);
    }
    for (auto& [key, object] : loaded)
        Object::DestroyImmediate(object.get());
    loaded.clear();
    MarkDead();
    auto& open = OpenBundles();
    auto it = std::find_if(open.begin(), open.end(), [&](const auto& b) { return b.get() == this; });
    if (it != open.end()) {
        // Moved out before the erase, so the destructor runs after the list is in order again. No
        // member may be touched past this point.
        auto self = std::move(*it);
        open.erase(it);
        // self deletes this bundle on leaving scope
    }
}

// Destroying the bundle as an Object also goes through Unload, so its assets and its place in the
// list go with it. The bundle no longer exists when this call returns.
void AssetBundle::DestroySelf() {
    Unload();
}

} // namespace engine
