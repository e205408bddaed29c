/*
 * Reads a JSON list of bundles with their dependencies and answers questions about the graph they
 * form. FromJson checks the shape of the text and hands the list to the constructor, which indexes
 * it by name. The dependency queries all go through GetDirectDependencies, and the recursive ones
 * keep sets of visited names so that cycles in the data cannot trap them. Nothing here opens a
 * bundle.
 */
#include "engine/content/AssetBundleManifest.h"

#include "engine/content/BundleFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <unordered_set>

namespace engine {

// A bundle without "dependencies" gets an empty list. Dependencies are not checked against the
// listed bundles, nor for cycles; FindCycle does the latter on request.
std::shared_ptr<AssetBundleManifest>
AssetBundleManifest::FromJson(const std::string& name, const std::string& json, const std::string& source) {
    // The false turns parse exceptions off; bad text comes back as a discarded value and is
    // reported as a BundleError with the source's name.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded())
        throw BundleError(fmt::format("{}: {}: manifest is not valid JSON", source, name));
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        throw BundleError(fmt::format("{}: {}: manifest needs a \"bundles\" array", source, name));
    std::vector<Bundle> bundles;
    std::unordered_set<std::string> seen;
    for (const auto& b : doc["bundles"]) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
            throw BundleError(fmt::format("{}: {}: every bundle needs a \"name\"", source, name));
        Bundle bundle{b["name"].get<std::string>(), {}};
        // Names must be unique because the index maps each to a single position.
        if (!seen.insert(bundle.name).second)
            throw BundleError(fmt::format("{}: {}: bundle {} is listed twice", source, name, bundle.name));
        if (b.contains("dependencies")) {
            if (!b["dependencies"].is_array())
                throw BundleError(
                    fmt::format("{}: {}: dependencies of {} must be an array", source, name, bundle.name));
            for (const auto& d : b["dependencies"]) {
                if (!d.is_string())
                    throw BundleError(
                        fmt::format("{}: {}: dependencies of {} must be names", source, name, bundle.name));
                bundle.dependencies.push_back(d.get<std::string>());
            }
        }
        bundles.push_back(std::move(bundle));
    }
    return std::make_shared<AssetBundleManifest>(name, std::move(bundles));
}

// The index stores positions in m_bundles, so that list must not be reordered afterwards.
AssetBundleManifest::AssetBundleManifest(std::string name, std::vector<Bundle> bundles)
    : Object(std::move(name)), m_bundles(std::move(bundles)) {
    for (size_t i = 0; i < m_bundles.size(); ++i)
        m_index.emplace(m_bundles[i].name, i);
}

std::string AssetBundleManifest::ToJson() const {
    // ordered_json keeps insertion order, so "name" is written before "dependencies"; the plain
    // json type would sort the keys.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& b : m_bundles)
        list.push_back({{"name", b.name}, {"dependencies", b.dependencies}});
    return nlohmann::ordered_json{{"bundles", list}}.dump(1);
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    names.reserve(m_bundles.size());
    for (const auto& b : m_bundles)
        names.push_back(b.name);
    return names;
}

// An unlisted bundle gives an empty list, the same answer as one without dependencies.
std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
    auto it = m_index.find(bundle);
    return it == m_index.end() ? std::vector<std::string>{} : m_bundles[it->second].dependencies;
}

// Depth first, each name once, a bundle ahead of its own dependencies: with A needing B and C, and
// both needing D, A gives B, D, C. The start is marked as seen, so a cycle does not list it.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen{bundle};
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        for (const auto& dep : GetDirectDependencies(name))
            if (seen.insert(dep).second) {
                out.push_back(dep);
                visit(dep);
            }
    };
    visit(bundle);
    return out;
}

// Returns the walk from bundle to the first repeated name, or nothing when there is no cycle. If A
// needs B, B needs C and C needs B, the result is A, B, C, B, so the cycle may begin after the
// first name.
std::vector<std::string> AssetBundleManifest::FindCycle(const std::string& bundle) const {
    std::vector<std::string> path;
    std::unordered_set<std::string> onPath, done;
    std::function<bool(const std::string&)> visit = [&](const std::string& name) {
        path.push_back(name);
        onPath.insert(name);
        for (const auto& dep : GetDirectDependencies(name)) {
            // Only a name on the current path closes a cycle; one met before on a finished branch
            // is just a shared dependency.
            if (onPath.count(dep)) {
                path.push_back(dep);
                return true;
            }
            if (!done.count(dep) && visit(dep))
                return true;
        }
        onPath.erase(name);
        // Everything below this name is free of cycles, so later branches can skip it.
        done.insert(name);
        path.pop_back();
        return false;
    };
    if (visit(bundle))
        return path;
    return {};
}

} // namespace engine
