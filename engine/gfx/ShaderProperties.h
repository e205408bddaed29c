// ShaderProperties: named values handed to shaders — floats, integers, vectors, colours,
// matrices, textures and float/vector arrays. Materials own one; the global set is what
// every draw falls back to when its material lacks a name.
//
//   props.SetFloat("_Intensity", 0.5f);
//   props.SetVectorArray("_LightPos", {{0, 1, 0, 1}, {2, 1, 0, 1}});
#pragma once

#include "engine/core/Math.h"
#include "engine/gfx/Texture.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class ShaderProperties {
public:
    using Value = std::variant<float, int, Vector4, Matrix4x4, std::shared_ptr<Texture>, std::vector<float>,
                               std::vector<Vector4>>;

    void SetFloat(const std::string& name, float v) { m_values[name] = v; }
    void SetInt(const std::string& name, int v) { m_values[name] = v; }
    void SetVector(const std::string& name, Vector4 v) { m_values[name] = v; }
    void SetColor(const std::string& name, Color c) { m_values[name] = Vector4{c.r, c.g, c.b, c.a}; }
    void SetMatrix(const std::string& name, const Matrix4x4& m) { m_values[name] = m; }
    void SetTexture(const std::string& name, std::shared_ptr<Texture> t) { m_values[name] = std::move(t); }
    void SetFloatArray(const std::string& name, std::vector<float> v) { m_values[name] = std::move(v); }
    void SetVectorArray(const std::string& name, std::vector<Vector4> v) { m_values[name] = std::move(v); }

    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    const Value* Find(const std::string& name) const {
        auto it = m_values.find(name);
        return it == m_values.end() ? nullptr : &it->second;
    }
    // Missing or differently typed values read as the fallback.
    float GetFloat(const std::string& name, float fallback = 0) const;
    int GetInt(const std::string& name, int fallback = 0) const;
    Vector4 GetVector(const std::string& name, Vector4 fallback = {}) const;
    Color GetColor(const std::string& name, Color fallback = Color::White()) const;
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    std::vector<float> GetFloatArray(const std::string& name) const;
    std::vector<Vector4> GetVectorArray(const std::string& name) const;
    void Remove(const std::string& name) { m_values.erase(name); }
    void Clear() { m_values.clear(); }
    const std::map<std::string, Value, std::less<>>& Values() const { return m_values; }

private:
    std::map<std::string, Value, std::less<>> m_values;
};

} // namespace engine
