// Shader: named passes of GLSL ES 3.00 with pass tags and render state, read from one
// text file:
//
//   Shader "Custom/MaskGray2"
//   Pass "Forward"
//   Tags "LightMode"="UniversalForward" "Queue"="Transparent"
//   Blend SrcAlpha OneMinusSrcAlpha      (or Blend Off, or colour and alpha factors
//                                         apart: Blend A B, C D; also ZWrite On|Off, ZTest
//   #vertex                               Always|LEqual|Less|Greater|GEqual|Equal|
//   ...GLSL...                            NotEqual, Cull Off|Back|Front)
//   #fragment
//   ...GLSL...
//
// "#version 300 es" and a float precision are added when a stage lacks them; error
// lines refer to lines of the file. Vertex inputs: location 0 position (vec3), 1 uv
// (vec2), 2 colour (vec4), 3 normal (vec3). Built-in uniforms: _ObjectToWorld,
// _MatrixVP, _MatrixMVP, _MainTex, _ScreenParams (width, height, 1/w, 1/h), _Time.
// A pass that fails to compile logs the error once and draws with the error shader.
#pragma once

#include "engine/core/Object.h"
#include "engine/gfx/ShaderProperties.h"

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Bad shader text or a failed compile; the message names the shader, pass and line.
class ShaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class BlendFactor {
    Zero,
    One,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    SrcColor,
    OneMinusSrcColor,
    DstAlpha,
    OneMinusDstAlpha
};
enum class CompareFunc { Always, Less, LEqual, Equal, GEqual, Greater, NotEqual, Never };
enum class CullMode { Off, Back, Front };

struct RenderState {
    bool blend = false;
    BlendFactor src = BlendFactor::SrcAlpha, dst = BlendFactor::OneMinusSrcAlpha;
    // Alpha blended by factors of its own ("Blend A B, C D"), else by src and dst.
    bool separateAlpha = false;
    BlendFactor srcAlpha = BlendFactor::One, dstAlpha = BlendFactor::OneMinusSrcAlpha;
    bool zWrite = true;
    CompareFunc zTest = CompareFunc::LEqual;
    CullMode cull = CullMode::Back;
};

struct ShaderPass {
    std::string name;
    std::map<std::string, std::string> tags;
    RenderState state;
    std::string vertexSource, fragmentSource;
    int vertexLine = 1, fragmentLine = 1; // first line of each stage in the file
};

class Shader : public Object {
public:
    // ShaderError for text that does not follow the format; origin names the file.
    static std::shared_ptr<Shader> Parse(const std::string& text, const std::string& origin);
    static std::shared_ptr<Shader> LoadFromFile(const std::string& path);
    // Shaders known by name: built-ins ("UI/Default", "Sprites/Default", "Unlit/Texture",
    // "Unlit/Color", "Hidden/Blit", "Hidden/Error") and every shader registered.
    static std::shared_ptr<Shader> Find(const std::string& name);
    static void Register(std::shared_ptr<Shader> shader);

    ~Shader() override;

    const std::string& Origin() const { return m_origin; }
    int PassCount() const { return static_cast<int>(m_passes.size()); }
    const ShaderPass& Pass(int index) const { return m_passes.at(static_cast<size_t>(index)); }
    // -1 when missing.
    int FindPass(const std::string& name) const;
    int FindPassByTag(const std::string& tag, const std::string& value) const;
    // "" when the pass has no such tag.
    std::string PassTag(int pass, const std::string& tag) const;

    // Compiles a pass (with the given keywords defined) on the current device; throws
    // ShaderError naming the shader, pass, stage and line. Returns the GL program.
    unsigned Program(int pass, const std::set<std::string>& keywords = {});
    // Like Program, but logs a failure once and returns 0.
    unsigned ProgramOrZero(int pass, const std::set<std::string>& keywords = {});
    void ReleaseGL();

    // Global shader properties: what a draw uses for names its material does not set.
    static ShaderProperties& Globals();
    static void SetGlobalFloat(const std::string& name, float v) { Globals().SetFloat(name, v); }
    static void SetGlobalInt(const std::string& name, int v) { Globals().SetInt(name, v); }
    static void SetGlobalVector(const std::string& name, Vector4 v) { Globals().SetVector(name, v); }
    static void SetGlobalColor(const std::string& name, Color c) { Globals().SetColor(name, c); }
    static void SetGlobalMatrix(const std::string& name, const Matrix4x4& m) { Globals().SetMatrix(name, m); }
    static void SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> t) {
        Globals().SetTexture(name, std::move(t));
    }
    static void SetGlobalFloatArray(const std::string& name, std::vector<float> v) {
        Globals().SetFloatArray(name, std::move(v));
    }
    static void SetGlobalVectorArray(const std::string& name, std::vector<Vector4> v) {
        Globals().SetVectorArray(name, std::move(v));
    }

    struct Uniform {
        std::string name; // without "[0]"
        int location = -1;
        unsigned type = 0;
        int size = 1;
        int textureUnit = -1;
    };
    struct CompiledProgram {
        unsigned program = 0;
        std::vector<Uniform> uniforms;
        bool failed = false;
    };
    // The compiled program with its active uniforms (nullptr when it failed).
    const CompiledProgram* Compiled(int pass, const std::set<std::string>& keywords = {});

protected:
    void DestroySelf() override;

private:
    explicit Shader(std::string name) : Object(std::move(name)) {}
    std::string m_origin;
    std::vector<ShaderPass> m_passes;
    std::map<std::string, CompiledProgram> m_programs; // key: pass index + keywords
    uint64_t m_context = 0;
    std::set<std::string> m_loggedErrors;
};

} // namespace engine
