// EffectMaterials: the effects' materials, built from GLSL ES 3.00 shader assets. An
// address is "resources://<path>" (a built-in .shader resource), the name of a shader
// already known to the engine ("Custom/CopyRT"), or any other text that the bundle
// lookup the client installs resolves (the bundle shader kind).
//
//   std::string problem;
//   auto blur = EffectMaterials::Create("resources://Shaders/Effects/DualBlur", &problem);
//   if (!blur) engine::Log::Error(problem);     // the pass then records nothing
//
// With a graphics context current, every pass is compiled at once; a pass that does not
// compile makes Create fail with one line naming the shader, pass, stage and the
// compiler's message. Shaders are kept by address, so each is read and compiled once.
// A shader asset's pass tags "Blend", "ZWrite", "ZTest" and "Cull" are its render state
// (as the shader text's lines of those names); a full-screen pass usually sets
// "ZTest"="Always", "ZWrite"="Off", "Cull"="Off".
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Material;
class Shader;
class ShaderAsset;
} // namespace engine

class EffectMaterials {
public:
    // Finds a bundle's shader asset by address (nullptr when there is none).
    using BundleLookup = std::function<const engine::ShaderAsset*(const std::string& address)>;
    static void SetBundleLookup(BundleLookup lookup);

    // A new material on the shader at address, or nullptr with the problem in *problem.
    static std::shared_ptr<engine::Material> Create(const std::string& address, std::string* problem);
    // The same, logging the problem as an error.
    static std::shared_ptr<engine::Material> CreateOrLog(const std::string& address);
    static std::shared_ptr<engine::Shader> LoadShader(const std::string& address, std::string* problem);

    // The engine shader of a shader asset (registered under the asset's shader name);
    // throws engine::ShaderError for passes the shader format refuses.
    static std::shared_ptr<engine::Shader> FromAsset(const engine::ShaderAsset& asset,
                                                     const std::string& origin);
    // Compiles every pass on the current context; "" when all compile or no context is
    // current, else the first failure as one line.
    static std::string CompileProblem(engine::Shader& shader);

    // Forgets the shaders read so far (tests, and a new graphics device).
    static void ClearCache();
};
