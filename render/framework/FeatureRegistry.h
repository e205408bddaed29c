// FeatureRegistry: renderer features by type name, each with the reader of its settings.
// A family registers its features once (from its Register function); the renderer
// settings document then builds them by name:
//
//   FeatureRegistry::Register<BlurRenderFeature>("BlurRenderFeature", [](BlurRenderFeature& f,
//                                                                          FeatureSettings& s) {
//       s.Event("_RenderPassEvent", f._RenderPassEvent);
//       s.Material("Mat", f.Mat);
//   });
//
// FeatureSettings reads one feature's "settings" object. A member that is missing keeps
// the feature's default; a member of the wrong kind, or a material whose shader cannot be
// loaded, is reported (file and member) and also keeps the default, so the feature and
// the others still load. Members the reader never asked for are reported as unknown.
#pragma once

#include "engine/pipeline/RenderTypes.h"
#include "engine/pipeline/RendererFeature.h"
#include "render/framework/FilterSettings.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Material;
}

class FeatureSettings {
public:
    // where: the member path of the settings object, for messages ("file: renderers[0].features[2]").
    // materials: shader address -> material, shared by every feature of one document.
    FeatureSettings(const nlohmann::ordered_json& settings, std::string where,
                    std::map<std::string, std::shared_ptr<engine::Material>>* materials = nullptr);

    // An injection point by name, optionally with an offset: "BeforeRenderingPostProcessing+1"
    // runs after every pass at the named point (and before the renderer's next own step).
    void Event(const char* member, engine::RenderPassEvent& out);
    // A shader asset address ("resources://Shaders/Effects/DualBlur" or a bundle's
    // "bundle/asset"); null or absent leaves the material unset.
    void Material(const char* member, std::shared_ptr<engine::Material>& out);
    void Text(const char* member, std::string& out);
    // A layer set: a number (-1 for all layers) or an array of layer numbers 0..31.
    void LayerMask(const char* member, uint32_t& out);
    void LayerMask(const char* member, int32_t& out);
    void Bool(const char* member, bool& out);
    void Int(const char* member, int& out);
    void Float(const char* member, float& out);
    // {"renderQueueType": "Opaque"|"Transparent", "layerMask": ..., "renderingLayerMask": n}
    void Filter(const char* member, FilterSettings& out);
    // Any member the reader does not know how to take (a family's own record): the raw
    // JSON, marked as read; nullptr when absent.
    const nlohmann::ordered_json* Raw(const char* member);
    // Reports a problem with a member the feature read itself through Raw.
    void Fail(const char* member, const std::string& problem);

    // Problems found so far, one line each, naming the file and member.
    const std::vector<std::string>& Errors() const { return m_errors; }
    // Adds an error for each member nobody asked for.
    void FinishUnknownMembers();

private:
    const nlohmann::ordered_json* Take(const char* member);

    const nlohmann::ordered_json& m_settings;
    std::string m_where;
    std::map<std::string, std::shared_ptr<engine::Material>>* m_materials;
    std::set<std::string> m_read;
    std::vector<std::string> m_errors;
};

// The injection point named as the engine prints it ("BeforeRenderingPostProcessing").
std::optional<engine::RenderPassEvent> RenderPassEventNamed(std::string_view name);

class FeatureRegistry {
public:
    using Factory = std::function<std::unique_ptr<engine::RendererFeature>()>;
    using Reader = std::function<void(engine::RendererFeature&, FeatureSettings&)>;
    struct Entry {
        std::string type;
        Factory factory;
        Reader settings;
    };

    template <class T>
    static void Register(const std::string& type, std::function<void(T&, FeatureSettings&)> read) {
        Register(
            type, [] { return std::make_unique<T>(); },
            [read](engine::RendererFeature& f, FeatureSettings& s) {
                if (read)
                    read(static_cast<T&>(f), s);
            });
    }
    // Registering a type name again keeps the first entry.
    static void Register(const std::string& type, Factory factory, Reader settings);
    static const Entry* Find(std::string_view type);
    static std::vector<std::string> Types();
};
