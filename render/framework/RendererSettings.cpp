/*
 * Turns JSON text into a document that keeps its own error list, then builds renderer features and
 * a volume profile from it on request. Load hands the file's text to Parse, which checks only the
 * outer shape; the entries are checked when ApplyTo and VolumeProfile walk them. A bad entry is
 * recorded through Error and passed over, so its neighbours still load. Warnings raised deep
 * inside the reading of a volume entry come back through a thread-local list.
 */
#include "render/framework/RendererSettings.h"

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/Volume.h"
#include "render/framework/FeatureRegistry.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace {
// Set only while VolumeProfile reads one entry and null otherwise. Being per thread, it keeps
// documents read on different threads from mixing their warnings.
thread_local std::vector<std::string>* t_readWarnings = nullptr;
} // namespace

// Static because the parameter that calls it knows no document. VolumeProfile adds the file and
// entry to the collected texts afterwards.
void RendererSettings::ReadWarning(const std::string& text) {
    if (t_readWarnings)
        t_readWarnings->push_back(text);
    else
        engine::Log::Warning(text);
}

RendererSettings RendererSettings::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        RendererSettings s;
        s.m_origin = path;
        s.Error(fmt::format("renderer settings {}: cannot read the file", path));
        return s;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

// Always returns a usable object: on failure m_doc becomes an empty object, so the other methods
// find no members and do nothing. Errors found here are logged in any case, since logErrors still
// has its default when they occur.
RendererSettings RendererSettings::Parse(const std::string& text, const std::string& origin) {
    RendererSettings s;
    s.m_origin = origin;
    try {
        s.m_doc = engine::ReadOrderedJson(text);
    } catch (const engine::JsonTextError& e) {
        s.m_doc = nlohmann::ordered_json::object();
        if (e.NestedTooDeep())
            s.Error(fmt::format("renderer settings {}: not JSON ({})", origin, e.what()));
        else
            s.Error(fmt::format("renderer settings {}: not JSON at byte {}", origin, e.Byte()));
        return s;
    }
    if (!s.m_doc.is_object()) {
        s.Error(fmt::format("renderer settings {}: expected an object", origin));
        s.m_doc = nlohmann::ordered_json::object();
        return s;
    }
    // An unknown member is reported but does not stop the load.
    for (const auto& [key, value] : s.m_doc.items())
        if (key != "renderers" && key != "volume")
            s.Error(fmt::format("renderer settings {}: {}: unknown member", origin, key));
    if (s.m_doc.contains("renderers") && !s.m_doc["renderers"].is_array()) {
        s.Error(fmt::format("renderer settings {}: renderers: expected an array", origin));
        // Dropping the wrong value lets RendererNames and ApplyTo take a present "renderers" to be
        // an array without testing again.
        s.m_doc.erase("renderers");
    }
    return s;
}

// The list only grows, so calling ApplyTo twice on a faulty document records its problems twice.
void RendererSettings::Error(std::string text) {
    if (logErrors)
        engine::Log::Error(text);
    m_errors.push_back(std::move(text));
}

std::vector<std::string> RendererSettings::RendererNames() const {
    std::vector<std::string> names;
    if (!m_doc.contains("renderers"))
        return names;
    // A renderer without a usable name gives an empty string, so positions in the result match the
    // indices in the document.
    for (const auto& r : m_doc["renderers"])
        names.push_back(r.is_object() && r.contains("name") && r["name"].is_string()
                            ? r["name"].get<std::string>()
                            : std::string());
    return names;
}

// Uses the first entry that matches and returns from inside the loop, so later renderers of the
// same name are ignored.
int RendererSettings::ApplyTo(engine::CameraRenderer& renderer, const std::string& name) {
    if (!m_doc.contains("renderers"))
        return 0;
    const auto& renderers = m_doc["renderers"];
    for (size_t r = 0; r < renderers.size(); ++r) {
        const auto& entry = renderers[r];
        const std::string where = fmt::format("{}: renderers[{}]", m_origin, r);
        // Skipped even when name is empty, so the default is the first entry that is an object,
        // not strictly entry 0.
        if (!entry.is_object()) {
            Error(where + ": expected an object");
            continue;
        }
        const std::string rendererName =
            entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : "";
        if (!name.empty() && rendererName != name)
            continue;
        // A renderer without features is valid and is no error.
        if (!entry.contains("features"))
            return 0;
        if (!entry["features"].is_array()) {
            Error(where + ".features: expected an array");
            return 0;
        }
        int added = 0;
        const auto& features = entry["features"];
        for (size_t f = 0; f < features.size(); ++f) {
            const auto& fe = features[f];
            const std::string at = fmt::format("{}.features[{}]", where, f);
            if (!fe.is_object() || !fe.contains("type") || !fe["type"].is_string()) {
                Error(at + ".type: expected the feature's type name");
                continue;
            }
            const std::string type = fe["type"].get<std::string>();
            const FeatureRegistry::Entry* registered = FeatureRegistry::Find(type);
            if (!registered) {
                Error(fmt::format("{}.type: unknown feature \"{}\"", at, type));
                continue;
            }
            for (const auto& [key, value] : fe.items())
                if (key != "type" && key != "name" && key != "active" && key != "settings")
                    Error(fmt::format("{} ({}).{}: unknown member", at, type, key));
            // The feature starts with its defaults, and the steps below overwrite only what the
            // document gives correctly. From here on it is added whatever errors turn up.
            auto feature = registered->factory();
            feature->name = type;
            if (fe.contains("name")) {
                if (fe["name"].is_string())
                    feature->name = fe["name"].get<std::string>();
                else
                    Error(fmt::format("{} ({}).name: expected a text", at, type));
            }
            if (fe.contains("active")) {
                if (fe["active"].is_boolean())
                    feature->isActive = fe["active"].get<bool>();
                else
                    Error(fmt::format("{} ({}).active: expected true or false", at, type));
            }
            // Static because FeatureSettings keeps a reference to the JSON it is given. The member
            // is tested with contains first, since operator[] on a const object requires the key
            // to exist.
            static const nlohmann::ordered_json kNoSettings = nlohmann::ordered_json::object();
            const nlohmann::ordered_json& settingsJson =
                fe.contains("settings") ? fe["settings"] : kNoSettings;
            const std::string settingsWhere = fmt::format("{} ({}).settings", at, type);
            if (!settingsJson.is_object()) {
                Error(settingsWhere + ": expected an object");
            } else {
                // The cache passed here belongs to the document, so features naming the same
                // shader address share one material, also across calls.
                FeatureSettings settings(settingsJson, settingsWhere, &m_materials);
                if (registered->settings)
                    registered->settings(*feature, settings);
                // Must follow the reader, because it reports the members nobody has asked for by
                // then. Without a reader that is every member of the settings.
                settings.FinishUnknownMembers();
                for (const auto& e : settings.Errors())
                    Error(e);
            }
            // Comes after the settings are read, so the renderer receives a configured feature.
            // The pointer is empty afterwards.
            renderer.AddFeature(std::move(feature));
            ++added;
        }
        return added;
    }
    // Reached when no entry matched. An empty name stays silent, as a document without renderers
    // is allowed.
    if (!name.empty())
        Error(fmt::format("{}: no renderer named \"{}\"", m_origin, name));
    return 0;
}

// Builds a new profile on each call and never returns null; without a "volume" member it is empty.
std::shared_ptr<engine::VolumeProfile> RendererSettings::VolumeProfile() {
    auto profile = std::make_shared<engine::VolumeProfile>();
    if (!m_doc.contains("volume"))
        return profile;
    const auto& entries = m_doc["volume"];
    if (!entries.is_array()) {
        Error(fmt::format("{}: volume: expected an array of volume components", m_origin));
        return profile;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        std::vector<std::string> warnings;
        t_readWarnings = &warnings;
        try {
            // Each entry is read alone in an array of one, so an exception costs that entry only.
            auto one = engine::VolumeProfile::FromJson(nlohmann::ordered_json::array({entries[i]}));
            // The list is a local of this loop turn, so the pointer is cleared here and in the
            // handler before the list goes away.
            t_readWarnings = nullptr;
            for (const auto& w : warnings) {
                const std::string text = fmt::format("{}: volume[{}] ({}): {}", m_origin, i,
                                                     one->components.front()->TypeName(), w);
                // Logged as a warning whatever logErrors says, and stored directly, because Error
                // would log it as an error. Errors() therefore holds warnings too.
                engine::Log::Warning(text);
                m_errors.push_back(text);
            }
            for (auto& c : one->components)
                profile->components.push_back(std::move(c));
        } catch (const std::exception& e) {
            t_readWarnings = nullptr;
            // FromJson names the entry as [0]; the document's index replaces it.
            std::string what = e.what();
            // With i = 3, a text "[0].type: bad" comes out as "volume[3].type: bad".
            if (what.rfind("[0]", 0) == 0)
                what = what.substr(3);
            Error(fmt::format("{}: volume[{}]{}", m_origin, i, what));
        }
    }
    return profile;
}
