// AssetRes: the record of one asset inside a bundle. Its own loader holds the bundle's
// record; the asset itself goes when that bundle is unloaded.
#pragma once

#include "resources/Res.h"
#include "resources/ResLoader.h"

#include <memory>

namespace CoolFramework {

class AssetRes : public Res {
public:
    AssetRes(std::string assetName, std::string ownerBundleName);

    bool LoadSync(engine::AssetType type) override;
    void LoadAsync(engine::AssetType type) override;
    const std::string& OwnerBundleName() const { return mOwnerbundleName; }

protected:
    void OnReleaseRes() override;

private:
    void Finish(engine::Object* asset);

    std::string mOwnerbundleName;
    std::unique_ptr<ResLoader> mResLoader;
};

} // namespace CoolFramework
