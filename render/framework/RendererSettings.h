// RendererSettings: the renderer-settings document, a JSON content file that says which
// features each renderer carries, in order, with each feature's settings, and the
// volume components of the global volume the client places in the scene:
//
//   {
//     "renderers": [
//       {"name": "Forward", "features": [
//         {"type": "BlurRenderFeature", "name": "DualBlur", "active": true,
//          "settings": {"_RenderPassEvent": "BeforeRenderingPostProcessing",
//                       "Mat": "resources://Shaders/Effects/DualBlur"}}
//       ]}
//     ],
//     "volume": [{"type": "DualBlur", "parameters": {"BlurRadius": {"override": true, "value": 3}}}]
//   }
//
// Features are built by type through FeatureRegistry (a family registers its own), their
// settings read, then added to the renderer, which creates them. Materials are shared by
// address within one document. Problems (an unknown feature, a missing or failing
// shader, a member of the wrong kind, a bad volume entry) are logged as errors naming the
// file and member; the feature or entry at fault is left out or keeps its defaults and
// everything else still loads.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class CameraRenderer;
class Material;
class VolumeProfile;
} // namespace engine

class RendererSettings {
public:
    // Reads the file; a file that cannot be read or parsed gives a document with no
    // renderers and its error.
    static RendererSettings Load(const std::string& path);
    static RendererSettings Parse(const std::string& text, const std::string& origin);

    // Builds the features of the renderer named (the first renderer when name is empty)
    // into renderer, in document order. Returns the number of features added.
    int ApplyTo(engine::CameraRenderer& renderer, const std::string& name = {});
    // The profile of the document's "volume" entries (entries at fault left out).
    std::shared_ptr<engine::VolumeProfile> VolumeProfile();

    std::vector<std::string> RendererNames() const;
    // Every problem found so far, one line each ("<file>: renderers[0].features[1].Mat: ...").
    const std::vector<std::string>& Errors() const { return m_errors; }
    const std::string& Origin() const { return m_origin; }
    // Log every new problem as an error as it is found (on by default).
    bool logErrors = true;

    // A parameter that had to change a value while it was read (a light list cut to
    // its array size) says so here: while a document is read the warning is logged
    // once with the file and entry in front, otherwise as it is.
    static void ReadWarning(const std::string& text);

private:
    void Error(std::string text);

    std::string m_origin;
    nlohmann::ordered_json m_doc;
    std::vector<std::string> m_errors;
    std::map<std::string, std::shared_ptr<engine::Material>> m_materials;
};
