/*
 * Turns addresses into shared records and drives their loads. Both the synchronous and the
 * asynchronous path go through GetOrCreateRes, which looks in this loader's own records, then in
 * ResMgr's table, and creates a record last. A load starts only from the Waiting state, so loaders
 * sharing a record share one load and its result. Each record a loader takes is retained once, and
 * ReleaseAll gives those references back.
 */
#include "resources/ResLoader.h"

#include "engine/core/Log.h"
#include "resources/AssetBundleRes.h"
#include "resources/AssetRes.h"
#include "resources/ResMgr.h"
#include "resources/ResourcesRes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace CoolFramework {
namespace {
constexpr std::string_view kResourcesPrefix = "resources://";

} // namespace

std::map<std::string, std::unique_ptr<ResLoader>> ResLoader::ResLoaderDictionary;

bool ResLoader::UseLocalRes() {
    // The first test covers an unset setting, since calling an empty std::function throws.
    return settings.useLocalRes && settings.useLocalRes();
}

engine::Object* ResLoader::Load(const std::string& name, engine::AssetType type) {
    if (UseLocalRes())
        return DoLoadSync(std::string(kResourcesPrefix) + name, {}, type);
    std::string bundleName = name;
    std::transform(bundleName.begin(), bundleName.end(), bundleName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t firstSlash = bundleName.find('/');
    if (firstSlash != std::string::npos) {
        const size_t secondSlash = bundleName.find('/', firstSlash + 1);
        if (secondSlash != std::string::npos)
            bundleName.resize(secondSlash);
    }
    // The asset name keeps its case and comes from the last part, so "UI_4/Loading/Sub/Panel"
    // gives bundle "ui_4/loading" and asset "Panel"; without a slash, "Icons" gives bundle "icons"
    // and asset "Icons".
    const size_t lastSlash = name.rfind('/');
    const std::string assetName = lastSlash == std::string::npos ? name : name.substr(lastSlash + 1);
    engine::Log::Info("加载 " + bundleName + " 下 " + assetName + " ");
    return DoLoadSync(assetName, bundleName, type);
}

std::shared_ptr<Res> ResLoader::CreateRes(const std::string& assetName, const std::string& bundleName) {
    // A bundle name decides first; the prefix is examined only when there is none.
    if (!bundleName.empty())
        return std::make_shared<AssetRes>(assetName, bundleName);
    if (assetName.starts_with(kResourcesPrefix))
        return std::make_shared<ResourcesRes>(assetName);
    return std::make_shared<AssetBundleRes>(assetName);
}

std::shared_ptr<Res> ResLoader::GetOrCreateRes(const std::string& assetName, const std::string& bundleName) {
    // A repeated request returns without another Retain, which keeps one reference per entry for
    // ReleaseAll to match.
    if (auto own = mRecordIndex.find(assetName); own != mRecordIndex.end())
        return mResRecord[own->second];
    auto& table = ResMgr::Instance().LoadedResList;
    auto found =
        std::find_if(table.begin(), table.end(), [&](const auto& r) { return r->Name() == assetName; });
    std::shared_ptr<Res> res;
    if (found != table.end()) {
        res = *found;
    } else {
        res = CreateRes(assetName, bundleName);
        table.push_back(res);
    }
    // The size before push_back is the position the record is about to take.
    mRecordIndex.emplace(assetName, mResRecord.size());
    mResRecord.push_back(res);
    res->Retain(this);
    return res;
}

engine::Object* ResLoader::DoLoadSync(const std::string& assetName, const std::string& bundleName,
                                      engine::AssetType type) {
    auto res = GetOrCreateRes(assetName, bundleName);
    // A record that finished without an asset is not loaded again: it passes RequireLoaded and the
    // caller gets nullptr.
    if (res->State() == ResState::Waiting)
        res->LoadSync(type);
    RequireLoaded(*res);
    return res->Asset();
}

void ResLoader::RequireLoaded(const Res& res) {
    if (res.State() == ResState::Loading)
        throw ResLoadException(fmt::format("请不要在异步加载资源 {0} 时，进行 {0} 的同步加载", res.Name()));
    if (res.State() != ResState::Loaded)
        throw ResLoadException(fmt::format("资源 {0} 加载失败", res.Name()));
}

void ResLoader::DoLoadAsync(const std::string& assetName, const std::string& bundleName,
                            engine::AssetType type, std::function<void(engine::Object*)> callback) {
    auto res = GetOrCreateRes(assetName, bundleName);
    // One-shot: calls back once, then takes itself off the record's loaded event.
    auto handler = std::make_shared<std::function<void(Res*)>>();
    // A strong pointer captured here would make the handler own itself and never be freed.
    std::weak_ptr<std::function<void(Res*)>> weak = handler;
    *handler = [callback, weak](Res* r) {
        if (callback)
            callback(r->Asset());
        if (auto self = weak.lock())
            r->UnRegisterLoadedEvent(self);
    };
    switch (res->State()) {
    // The callback runs before this call returns.
    case ResState::Loaded:
        if (callback)
            callback(res->Asset());
        return;
    case ResState::Loading:
        res->RegisterLoadedEvent(handler);
        return;
    case ResState::Waiting:
        // Registration comes first because LoadAsync can finish inside the call, as AssetBundleRes
        // does when its check fails.
        res->RegisterLoadedEvent(handler);
        res->LoadAsync(type);
        return;
    }
}

void ResLoader::ReleaseAll() {
    // Releasing may make records release their own loaders, never this one.
    auto records = std::move(mResRecord);
    mResRecord.clear();
    // The index holds positions in mResRecord, so both are emptied together.
    mRecordIndex.clear();
    for (const auto& res : records)
        res->Release(this);
}

ResLoader* ResLoader::GetResLoader(const std::string& name) {
    auto& slot = ResLoaderDictionary[name];
    if (!slot)
        slot = std::make_unique<ResLoader>();
    return slot.get();
}

} // namespace CoolFramework
