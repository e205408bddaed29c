#include "resources/AssetBundleRes.h"

#include "engine/content/AssetBundle.h"
#include "engine/core/Log.h"
#include "resources/ResMgr.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <optional>

namespace CoolFramework {
namespace {
// One manifest serves all records; the function-local static is built on first use, whatever the
// start-up order.
engine::Ref<engine::AssetBundleManifest>& HeldManifest() {
    static engine::Ref<engine::AssetBundleManifest> manifest;
    return manifest;
}
} // namespace

AssetBundleRes::AssetBundleRes(std::string name)
    : Res(std::move(name)), mPath(ResMgr::LocalPath() + Name()), mResLoader(std::make_unique<ResLoader>()) {}

engine::AssetBundleManifest* AssetBundleRes::Manifest() {
    auto& held = HeldManifest();
    if (held)
        return held.Get();
    const std::string path = ResMgr::LocalPath() + "ABResources";
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle)
        return nullptr;
    held = bundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    if (!held) {
        // Keep nothing open that did not give a manifest, so a later try starts clean.
        bundle->Unload();
        return nullptr;
    }
    return held.Get();
}

std::string AssetBundleRes::CheckLoadable(engine::AssetBundleManifest* manifest) const {
    if (!manifest)
        return fmt::format("AssetBundle {}: the manifest bundle {}ABResources could not be read", Name(),
                           ResMgr::LocalPath());
    if (!engine::IsSafeRelativePath(Name()))
        return fmt::format("AssetBundle {}: not a bundle name inside {}", Name(), ResMgr::LocalPath());
    // A cycle would leave each bundle waiting for the next, so that no counter in LoadAsync
    // reached its total.
    const auto cycle = manifest->FindCycle(Name());
    if (cycle.empty())
        return {};
    return fmt::format("AssetBundle {}: dependency cycle {}", Name(), fmt::join(cycle, " -> "));
}

std::optional<std::vector<std::string>> AssetBundleRes::BeginLoadSync() {
    engine::AssetBundleManifest* manifest = Manifest();
    auto dependencies = manifest ? manifest->GetDirectDependencies(Name()) : std::vector<std::string>{};
    engine::Log::Info("加载：" + Name());
    if (const std::string problem = CheckLoadable(manifest); !problem.empty()) {
        engine::Log::Error(problem);
        SetState(ResState::Loaded);
        return std::nullopt;
    }
    return dependencies;
}

// Dependencies load before the bundle that needs them, depth first as a recursive load
// would go, but on a stack of its own: the chain's length costs heap, not call stack.
bool AssetBundleRes::LoadSync(engine::AssetType) {
    struct Pending {
        AssetBundleRes* bundle;
        std::vector<std::string> dependencies;
        size_t next = 0;
    };
    std::vector<Pending> pending;
    if (auto dependencies = BeginLoadSync())
        pending.push_back({this, std::move(*dependencies)});
    while (!pending.empty()) {
        Pending& top = pending.back();
        if (top.next == top.dependencies.size()) {
            AssetBundleRes* done = top.bundle;
            pending.pop_back();
            done->SetAsset(engine::AssetBundle::LoadFromFile(done->mPath));
            done->SetState(ResState::Loaded);
            continue;
        }
        const std::string name = top.dependencies[top.next++];
        // As ResLoader::DoLoadSync, but a bundle that still has to load goes on the stack.
        std::shared_ptr<Res> record = top.bundle->mResLoader->GetOrCreateRes(name, {});
        if (record->State() == ResState::Waiting) {
            if (auto* bundle = dynamic_cast<AssetBundleRes*>(record.get())) {
                if (auto dependencies = bundle->BeginLoadSync()) {
                    pending.push_back({bundle, std::move(*dependencies)});
                    continue; // checked below once it is loaded
                }
            } else {
                record->LoadSync(engine::AssetTypeOf<engine::AssetBundle>::value);
            }
        }
        ResLoader::RequireLoaded(*record);
    }
    return Asset() != nullptr;
}

void AssetBundleRes::LoadAsync(engine::AssetType) {
    SetState(ResState::Loading);
    engine::AssetBundleManifest* manifest = Manifest();
    if (const std::string problem = CheckLoadable(manifest); !problem.empty()) {
        engine::Log::Error(problem);
        FinishLoad(nullptr);
        return;
    }
    const auto dependencies = manifest->GetDirectDependencies(Name());
    // With nothing to wait for, no dependency callback would ever start the opening.
    if (dependencies.empty()) {
        OpenAsync();
        return;
    }
    auto self = std::static_pointer_cast<AssetBundleRes>(shared_from_this());
    // Shared by the callbacks, which can run after this function has returned. The total is fixed
    // before the loop, so with three dependencies the first two callbacks return and the third
    // opens the bundle, even if one fires at once.
    auto counter = std::make_shared<size_t>(0);
    const size_t needed = dependencies.size();
    for (const auto& dependency : dependencies) {
        if (!mResLoader) // released by a callback during this loop
            return;
        mResLoader->LoadAsync<engine::AssetBundle>(dependency, [self, counter, needed](engine::AssetBundle*) {
            if (++*counter != needed)
                return;
            if (self->Released())
                self->FinishLoad(nullptr); // waiters still hear the outcome
            else
                self->OpenAsync();
        });
    }
}

void AssetBundleRes::OpenAsync() {
    auto self = std::static_pointer_cast<AssetBundleRes>(shared_from_this());
    auto request = engine::AssetBundle::LoadFromFileAsync(mPath);
    // The captures keep the record and the request alive until the callback has run.
    request->OnCompleted([self, request] { self->FinishLoad(request->assetBundle()); });
}

void AssetBundleRes::FinishLoad(engine::AssetBundle* bundle) {
    if (Released()) {
        // Nobody holds this record any more: what arrives now would never be unloaded.
        if (bundle)
            bundle->Unload();
        SetState(ResState::Loaded);
        return;
    }
    // Set before the state, because SetState runs the callbacks and those may read the asset.
    SetAsset(bundle);
    SetState(ResState::Loaded);
}

void AssetBundleRes::OnReleaseRes() {
    if (auto* bundle = dynamic_cast<engine::AssetBundle*>(Asset())) {
        // This bundle is unloaded before its dependencies are let go.
        bundle->Unload();
        SetAsset(nullptr);
    }
    // The dependencies go too when this bundle failed to open or is still loading;
    // otherwise nothing would ever release them.
    if (mResLoader) {
        mResLoader->ReleaseAll();
        mResLoader.reset();
    }
    RemoveFromResMgr();
}

} // namespace CoolFramework
