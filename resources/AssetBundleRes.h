// AssetBundleRes: the record of one bundle file (ResMgr::LocalPath() + name) together
// with the bundles it depends on, which it holds through its own loader. Every load
// reads the dependencies from the manifest bundle "ABResources".
#pragma once

#include "engine/content/AssetBundleManifest.h"
#include "resources/Res.h"
#include "resources/ResLoader.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CoolFramework {

class AssetBundleRes : public Res {
public:
    explicit AssetBundleRes(std::string name);

    // The manifest of ResMgr::LocalPath() + "ABResources", opened on first use and kept;
    // nullptr (logged) while it cannot be opened, in which case the next use tries again.
    static engine::AssetBundleManifest* Manifest();

    bool LoadSync(engine::AssetType type) override;
    void LoadAsync(engine::AssetType type) override;

protected:
    void OnReleaseRes() override;

private:
    // Why this bundle cannot be loaded (no manifest, a dependency cycle, a name leading
    // outside the folder), or empty.
    std::string CheckLoadable(engine::AssetBundleManifest* manifest) const;
    // The start of a synchronous load: the direct dependencies, or nullopt (logged, state
    // Loaded) when the bundle cannot be loaded.
    std::optional<std::vector<std::string>> BeginLoadSync();
    void OpenAsync();
    void FinishLoad(engine::AssetBundle* bundle);

    std::string mPath;
    std::unique_ptr<ResLoader> mResLoader;
};

} // namespace CoolFramework
