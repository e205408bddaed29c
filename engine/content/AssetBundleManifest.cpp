/*
 * Reads a list of bundles from JSON, turns it into a dependency graph and answers questions about
 * it. FromJson checks the text and hands the bundles to the constructor, which resolves names to
 * indices and searches the graph once, keeping for each bundle its longest chain and whether it
 * reaches a cycle. The queries only read those tables, so these have to stay in step with
 * m_bundles. GetAllDependencies and FindCycle walk the graph again from one bundle, because their
 * answers are paths and orders that the tables do not hold.
 */
#include "engine/content/AssetBundleManifest.h"

#include "engine/content/BundleFile.h"
#include "engine/core/JsonReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_set>

namespace engine {

std::shared_ptr<AssetBundleManifest>
AssetBundleManifest::FromJson(const std::string& name, const std::string& json, const std::string& source) {
    nlohmann::json doc;
    try {
        doc = ReadJson(json);
    } catch (const JsonTextError& e) {
        throw BundleError(fmt::format("{}: {}: manifest is not valid JSON ({})", source, name, e.what()));
    }
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        throw BundleError(fmt::format("{}: {}: manifest needs a \"bundles\" array", source, name));
    std::vector<Bundle> bundles;
    std::unordered_set<std::string> seen;
    for (const auto& b : doc["bundles"]) {
        // b is const, and operator[] on a const json object is undefined for an absent key, so
        // contains has to come first. The same goes for "dependencies" below.
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
            throw BundleError(fmt::format("{}: {}: every bundle needs a \"name\"", source, name));
        Bundle bundle{b["name"].get<std::string>(), {}};
        // m_index keeps one position per name, so lookups by name would never find a second entry.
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
                // The name need not be in the bundle list: the constructor marks such a dependency
                // kUnlisted and does not refuse it.
                bundle.dependencies.push_back(d.get<std::string>());
            }
        }
        bundles.push_back(std::move(bundle));
    }
    auto manifest = std::make_shared<AssetBundleManifest>(name, std::move(bundles));
    // Chain lengths exist only once the constructor has run, so the limit is tested on the
    // finished object. The constructor itself refuses nothing; code that builds a manifest
    // directly has to call FindTooLongChain for this check.
    if (const std::string deep = manifest->FindTooLongChain(); !deep.empty())
        throw BundleError(fmt::format("{}: {}: bundle {} depends on a chain of more than {} bundles", source,
                                      name, deep, kMaxDependencyChain));
    return manifest;
}

AssetBundleManifest::AssetBundleManifest(std::string name, std::vector<Bundle> bundles)
    : Object(std::move(name)), m_bundles(std::move(bundles)) {
    for (size_t i = 0; i < m_bundles.size(); ++i)
        m_index.emplace(m_bundles[i].name, i);
    m_edges.resize(m_bundles.size());
    // m_edges[i][k] belongs to dependencies[k] of the same bundle, and GetAllDependencies uses one
    // k for both, so no edge may be dropped or reordered. m_index must be complete by now, since a
    // dependency may be listed after the bundle that needs it.
    for (size_t i = 0; i < m_bundles.size(); ++i)
        for (const auto& dep : m_bundles[i].dependencies) {
            const auto it = m_index.find(dep);
            m_edges[i].push_back(it == m_index.end() ? kUnlisted : it->second);
        }

    // One depth-first search over the whole graph, on a stack of its own (chains from
    // outside may be as long as the manifest). A bundle reaches a cycle when an edge
    // leads back onto the search path or to a bundle that reaches one.
    enum class Colour : unsigned char { White, Grey, Black };
    std::vector<Colour> colour(m_bundles.size(), Colour::White);
    m_reachesCycle.assign(m_bundles.size(), false);
    m_chain.assign(m_bundles.size(), 0);
    std::vector<std::pair<size_t, size_t>> stack; // bundle, next edge
    for (size_t start = 0; start < m_bundles.size(); ++start) {
        if (colour[start] != Colour::White)
            continue;
        colour[start] = Colour::Grey;
        stack.emplace_back(start, 0);
        while (!stack.empty()) {
            // Both names refer into the top element of the stack, which a push may move and a pop
            // destroys. That is why the loop continues right after a push and copies node into
            // done before the pop.
            auto& [node, next] = stack.back();
            if (next < m_edges[node].size()) {
                const size_t dep = m_edges[node][next++];
                if (dep == kUnlisted)
                    continue;
                if (colour[dep] == Colour::White) {
                    colour[dep] = Colour::Grey;
                    stack.emplace_back(dep, 0);
                } else if (colour[dep] == Colour::Grey || m_reachesCycle[dep]) {
                    m_reachesCycle[node] = true;
                }
                continue;
            }
            const size_t done = node;
            colour[done] = Colour::Black;
            // In a graph without cycles every listed dependency is Black by now, so its length is
            // final. If a needs b and b needs c, then c gets 0, b gets 1 and a gets 2.
            for (const size_t dep : m_edges[done])
                if (dep != kUnlisted && colour[dep] == Colour::Black)
                    m_chain[done] = std::max(m_chain[done], m_chain[dep] + 1);
            stack.pop_back();
            // When the child was pushed it was not yet known whether it reaches a cycle, so its
            // answer goes to the parent here, once it is finished.
            if (!stack.empty() && m_reachesCycle[done])
                m_reachesCycle[stack.back().first] = true;
        }
    }
}

std::string AssetBundleManifest::FindTooLongChain() const {
    // A chain of exactly 256 bundles passes; 257 is the first length reported.
    for (size_t i = 0; i < m_bundles.size(); ++i)
        if (m_chain[i] > kMaxDependencyChain)
            return m_bundles[i].name;
    return {};
}

std::string AssetBundleManifest::ToJson() const {
    // ordered_json keeps members as inserted, so "name" is written before "dependencies". The
    // result has the shape FromJson reads.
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

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
    auto it = m_index.find(bundle);
    return it == m_index.end() ? std::vector<std::string>{} : m_bundles[it->second].dependencies;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
    std::vector<std::string> out;
    const auto root = m_index.find(bundle);
    if (root == m_index.end())
        return out;
    // Having the bundle itself in seen from the start keeps it out of the result even when a cycle
    // leads back to it.
    std::unordered_set<std::string> seen{bundle};
    std::vector<std::pair<size_t, size_t>> stack{{root->second, 0}}; // bundle, next dependency
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next == m_edges[node].size()) {
            stack.pop_back();
            continue;
        }
        const size_t k = next++;
        const std::string& dep = m_bundles[node].dependencies[k];
        if (!seen.insert(dep).second)
            continue;
        // Adding a name before its own dependencies are followed gives the depth-first order: if a
        // needs b and c, and b needs d, the result is b, d, c.
        out.push_back(dep);
        if (m_edges[node][k] != kUnlisted)
            stack.emplace_back(m_edges[node][k], 0);
    }
    return out;
}

std::vector<std::string> AssetBundleManifest::FindCycle(const std::string& bundle) const {
    const auto root = m_index.find(bundle);
    if (root == m_index.end() || !m_reachesCycle[root->second])
        return {};
    std::vector<bool> onPath(m_bundles.size(), false), done(m_bundles.size(), false);
    std::vector<std::pair<size_t, size_t>> stack{{root->second, 0}}; // the path, next dependency
    onPath[root->second] = true;
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next == m_edges[node].size()) {
            onPath[node] = false;
            done[node] = true;
            stack.pop_back();
            continue;
        }
        const size_t dep = m_edges[node][next++];
        // A done bundle was searched to its end without meeting the path, so entering it again
        // cannot find a cycle and would only repeat work.
        if (dep == kUnlisted || done[dep])
            continue;
        if (onPath[dep]) {
            // The stack is the path from the root, so bundles leading up to the cycle are
            // included: if x needs a, a needs b and b needs a, the result is x, a, b, a.
            std::vector<std::string> path;
            path.reserve(stack.size() + 1);
            for (const auto& level : stack)
                path.push_back(m_bundles[level.first].name);
            path.push_back(m_bundles[dep].name);
            return path;
        }
        onPath[dep] = true;
        stack.emplace_back(dep, 0);
    }
    return {};
}

} // namespace engine
