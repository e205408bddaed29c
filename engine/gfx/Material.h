// Material: a shader plus the property values and keywords one kind of surface uses.
// Draws read a name from the material first, then from the global properties.
//
//   auto mat = std::make_shared<engine::Material>(engine::Shader::Find("Custom/MaskGray2"));
//   mat->SetTexture("_MainTex", tex); mat->SetFloat("_Gray", 1);
#pragma once

#include "engine/core/Object.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderProperties.h"

#include <memory>
#include <set>
#include <string>

namespace engine {

class Material : public Object {
public:
    // A null shader (one that could not be found) draws with the error shader.
    explicit Material(std::shared_ptr<Shader> shader, std::string name = {});
    Material(const Material& other);

    const std::shared_ptr<Shader>& GetShader() const { return m_shader; }
    void SetShader(std::shared_ptr<Shader> shader) { m_shader = std::move(shader); }
    int PassCount() const { return m_shader ? m_shader->PassCount() : 0; }
    int FindPass(const std::string& name) const { return m_shader ? m_shader->FindPass(name) : -1; }

    ShaderProperties& Properties() { return m_props; }
    const ShaderProperties& Properties() const { return m_props; }
    void SetFloat(const std::string& n, float v) { m_props.SetFloat(n, v); }
    void SetInt(const std::string& n, int v) { m_props.SetInt(n, v); }
    void SetVector(const std::string& n, Vector4 v) { m_props.SetVector(n, v); }
    void SetColor(const std::string& n, Color c) { m_props.SetColor(n, c); }
    void SetMatrix(const std::string& n, const Matrix4x4& m) { m_props.SetMatrix(n, m); }
    void SetTexture(const std::string& n, std::shared_ptr<Texture> t) { m_props.SetTexture(n, std::move(t)); }
    void SetFloatArray(const std::string& n, std::vector<float> v) { m_props.SetFloatArray(n, std::move(v)); }
    void SetVectorArray(const std::string& n, std::vector<Vector4> v) {
        m_props.SetVectorArray(n, std::move(v));
    }
    float GetFloat(const std::string& n) const { return m_props.GetFloat(n); }
    int GetInt(const std::string& n) const { return m_props.GetInt(n); }
    Vector4 GetVector(const std::string& n) const { return m_props.GetVector(n); }
    Color GetColor(const std::string& n) const { return m_props.GetColor(n); }
    std::shared_ptr<Texture> GetTexture(const std::string& n) const { return m_props.GetTexture(n); }
    bool HasProperty(const std::string& n) const { return m_props.Has(n); }

    // "_MainTex" and "_Color", the names most shaders use.
    std::shared_ptr<Texture> MainTexture() const { return m_props.GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { m_props.SetTexture("_MainTex", std::move(t)); }
    Color GetMainColor() const { return m_props.GetColor("_Color"); }
    void SetMainColor(Color c) { m_props.SetColor("_Color", c); }

    void EnableKeyword(const std::string& k) { m_keywords.insert(k); }
    void DisableKeyword(const std::string& k) { m_keywords.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return m_keywords.count(k) != 0; }
    const std::set<std::string>& Keywords() const { return m_keywords; }

    // Draw order for renderers: below 2500 opaque (front to back), from 2500 transparent.
    int RenderQueue() const;
    void SetRenderQueue(int q) { m_renderQueue = q; }

private:
    std::shared_ptr<Shader> m_shader;
    ShaderProperties m_props;
    std::set<std::string> m_keywords;
    int m_renderQueue = -1; // -1: from the shader's "Queue" tag
};

} // namespace engine
