// ResourcesRes: the record of a built-in resource, named by its whole "resources://"
// address. Releasing it unloads the asset, except a scene-object template, which the
// built-in store never unloads on its own.
#pragma once

#include "resources/Res.h"

namespace CoolFramework {

class ResourcesRes : public Res {
public:
    explicit ResourcesRes(std::string address);

    bool LoadSync(engine::AssetType type) override;
    void LoadAsync(engine::AssetType type) override;
    const std::string& Path() const { return mPath; }

protected:
    void OnReleaseRes() override;

private:
    static void UnloadUnlessTemplate(engine::Object* asset);
    std::string mPath;
};

} // namespace CoolFramework
