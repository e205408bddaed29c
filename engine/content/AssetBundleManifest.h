// AssetBundleManifest: every bundle of a build with its direct dependencies, in the
// order the content description lists them. Stored as the entry "AssetBundleManifest"
// of the manifest bundle "ABResources".
//
//   {"bundles": [{"name": "ui/main", "dependencies": ["ui/common", "fonts"]}, ...]}
#pragma once

#include "engine/core/Object.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class AssetBundleManifest final : public Object {
public:
    struct Bundle {
        std::string name;
        std::vector<std::string> dependencies;
    };
    // Throws BundleError naming source on malformed JSON or a bundle listed twice.
    static std::shared_ptr<AssetBundleManifest> FromJson(const std::string& name, const std::string& json,
                                                         const std::string& source);
    AssetBundleManifest(std::string name, std::vector<Bundle> bundles);
    std::string ToJson() const;

    std::vector<std::string> GetAllAssetBundles() const;
    // Empty for a bundle the manifest does not list.
    std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
    // Every bundle reachable, depth first, each once, without the bundle itself.
    std::vector<std::string> GetAllDependencies(const std::string& bundle) const;
    bool Contains(const std::string& bundle) const { return m_index.count(bundle) != 0; }
    // A dependency path that starts at bundle and comes back to a bundle already on it
    // ("a", "b", "a"), or empty when none is reachable from bundle. Which bundles reach a
    // cycle is known from one search when the manifest is made, so the answer for a
    // bundle that reaches none costs nothing.
    std::vector<std::string> FindCycle(const std::string& bundle) const;

    // Loading a bundle loads its dependencies first, one level of the chain at a time;
    // longer chains are refused when a manifest is read or built.
    static constexpr size_t kMaxDependencyChain = 256;
    // The first bundle, in listed order, whose longest dependency chain (not counting
    // itself, nor a bundle that reaches a cycle) holds more than kMaxDependencyChain
    // bundles; empty when none does.
    std::string FindTooLongChain() const;

private:
    static constexpr size_t kUnlisted = static_cast<size_t>(-1);

    std::vector<Bundle> m_bundles;
    std::unordered_map<std::string, size_t> m_index;
    std::vector<std::vector<size_t>> m_edges; // per bundle: index of each dependency or kUnlisted
    std::vector<bool> m_reachesCycle;
    std::vector<size_t> m_chain; // per bundle: bundles on its longest dependency chain
};

} // namespace engine
