// BundleBuilder: builds asset bundles and the manifest bundle "ABResources" from a
// content description, a JSON file whose asset files are relative to its own folder:
//
//   {"bundles": [{"name": "ui/common", "dependencies": ["fonts"],
//                 "assets": [{"name": "Panel", "type": "prefab", "file": "ui/Panel.prefab"},
//                            {"type": "texture", "file": "ui/icon.png"}]}]}
//
// Every asset is decoded once while building, so a corrupt source fails the build
// (naming bundle, asset and file) instead of shipping. Nothing is written unless the
// whole description is valid.
#pragma once

#include <functional>
#include <string>

namespace engine {

class BundleBuilder {
public:
    static constexpr const char* kManifestBundle = "ABResources";
    static constexpr const char* kManifestAsset = "AssetBundleManifest";

    // progress gets one line per bundle written. Throws BundleError.
    static void Build(const std::string& contentJsonPath, const std::string& outDir,
                      const std::function<void(const std::string&)>& progress = {});
};

} // namespace engine
