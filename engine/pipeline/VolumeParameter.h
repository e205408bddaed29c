// Volume parameters: one typed value with an override flag. The volume system blends
// the parameters whose override flag is on into the blended stack's component.
//
// Clamp rules: assigning a value to a clamped parameter clamps it into [min, max]; a
// parameter created with a value holds exactly that value (callers that replace a
// stack parameter rely on this).
//
//   auto p = std::make_shared<ClampedFloatParameter>(1.7f, 0.0f, 1.0f); // holds 1.7
//   p->SetValue(1.7f);                                                   // now 1.0
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture;

class VolumeParameter {
public:
    explicit VolumeParameter(bool overrideState) : overrideState(overrideState) {}
    virtual ~VolumeParameter() = default;

    // Blends this parameter's value towards `to` (same kind) by t in [0, 1].
    virtual void Interp(const VolumeParameter& to, float t) = 0;
    // Takes the other parameter's value as it is (no clamping).
    virtual void CopyValueFrom(const VolumeParameter& other) = 0;
    virtual std::string ValueText() const = 0;
    // Scene documents: the value as JSON; reading throws std::runtime_error for a value
    // of the wrong kind (textures and record lists are set by code, not documents).
    virtual void ReadJson(const nlohmann::json& value) = 0;
    virtual nlohmann::json WriteJson() const = 0;

    bool overrideState = false;
};

// A parameter whose value is taken whole: the target's value wins at any weight above 0.
template <class T> class VolumeParameterT : public VolumeParameter {
public:
    explicit VolumeParameterT(T value = T{}, bool overrideState = false)
        : VolumeParameter(overrideState), m_value(std::move(value)) {}

    const T& Value() const { return m_value; }
    virtual void SetValue(T value) { m_value = std::move(value); }

    void Interp(const VolumeParameter& to, float t) override {
        if (t > 0)
            m_value = static_cast<const VolumeParameterT&>(to).m_value;
    }
    void CopyValueFrom(const VolumeParameter& other) override {
        m_value = static_cast<const VolumeParameterT&>(other).m_value;
    }
    std::string ValueText() const override;
    void ReadJson(const nlohmann::json& value) override;
    nlohmann::json WriteJson() const override;

protected:
    T m_value;
};

// Parameters whose values are blended linearly.
template <class T> class LerpParameter : public VolumeParameterT<T> {
public:
    using VolumeParameterT<T>::VolumeParameterT;
    void Interp(const VolumeParameter& to, float t) override {
        const T& target = static_cast<const LerpParameter&>(to).m_value;
        this->m_value = Lerp(this->m_value, target, t);
    }

private:
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
    static Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

using BoolParameter = VolumeParameterT<bool>;
using FloatParameter = LerpParameter<float>;
using Vector2Parameter = LerpParameter<Vector2>;
using Vector3Parameter = LerpParameter<Vector3>;
using Vector4Parameter = LerpParameter<Vector4>;
using ColorParameter = LerpParameter<Color>;

class IntParameter : public VolumeParameterT<int32_t> {
public:
    using VolumeParameterT::VolumeParameterT;
    void Interp(const VolumeParameter& to, float t) override {
        const int32_t target = static_cast<const IntParameter&>(to).m_value;
        m_value = static_cast<int32_t>(m_value + (target - m_value) * t);
    }
};

class ClampedFloatParameter : public FloatParameter {
public:
    ClampedFloatParameter(float value, float min, float max, bool overrideState = false)
        : FloatParameter(value, overrideState), min(min), max(max) {}
    void SetValue(float value) override { m_value = Mathf::Clamp(value, min, max); }

    float min;
    float max;
};

class ClampedIntParameter : public IntParameter {
public:
    ClampedIntParameter(int32_t value, int32_t min, int32_t max, bool overrideState = false)
        : IntParameter(value, overrideState), min(min), max(max) {}
    void SetValue(int32_t value) override { m_value = Mathf::Clamp(value, min, max); }

    int32_t min;
    int32_t max;
};

// 32-bit layer set; default no layers.
using LayerMaskParameter = VolumeParameterT<uint32_t>;
// Texture references: a Texture2D or a RenderTexture, shared with the materials that sample them.
using TextureParameter = VolumeParameterT<std::shared_ptr<Texture>>;
using CubemapParameter = VolumeParameterT<std::shared_ptr<Texture>>;

// A list of records taken whole (custom list kinds derive from this).
template <class T> using ListParameter = VolumeParameterT<std::vector<T>>;

std::string VolumeListText(size_t size);
std::string VolumeValueText(bool v);
std::string VolumeValueText(int32_t v);
std::string VolumeValueText(uint32_t v);
std::string VolumeValueText(float v);
std::string VolumeValueText(Vector2 v);
std::string VolumeValueText(Vector3 v);
std::string VolumeValueText(Vector4 v);
std::string VolumeValueText(Color v);
std::string VolumeValueText(const std::shared_ptr<Texture>& v);
template <class T> std::string VolumeValueText(const std::vector<T>& v) {
    return VolumeListText(v.size());
}

[[noreturn]] void VolumeValueNotReadable();
void VolumeValueFromJson(const nlohmann::json& j, bool& v);
void VolumeValueFromJson(const nlohmann::json& j, int32_t& v);
void VolumeValueFromJson(const nlohmann::json& j, uint32_t& v);
void VolumeValueFromJson(const nlohmann::json& j, float& v);
void VolumeValueFromJson(const nlohmann::json& j, Vector2& v);
void VolumeValueFromJson(const nlohmann::json& j, Vector3& v);
void VolumeValueFromJson(const nlohmann::json& j, Vector4& v);
void VolumeValueFromJson(const nlohmann::json& j, Color& v);
void VolumeValueFromJson(const nlohmann::json& j, std::shared_ptr<Texture>& v);
template <class T> void VolumeValueFromJson(const nlohmann::json& j, std::vector<T>& v) {
    if (!j.is_array() || !j.empty())
        VolumeValueNotReadable();
    v.clear();
}
nlohmann::json VolumeValueToJson(bool v);
nlohmann::json VolumeValueToJson(int32_t v);
nlohmann::json VolumeValueToJson(uint32_t v);
nlohmann::json VolumeValueToJson(float v);
nlohmann::json VolumeValueToJson(Vector2 v);
nlohmann::json VolumeValueToJson(Vector3 v);
nlohmann::json VolumeValueToJson(Vector4 v);
nlohmann::json VolumeValueToJson(Color v);
nlohmann::json VolumeValueToJson(const std::shared_ptr<Texture>& v);
nlohmann::json VolumeListToJson(size_t size);
template <class T> nlohmann::json VolumeValueToJson(const std::vector<T>& v) {
    return VolumeListToJson(v.size());
}

template <class T> void VolumeParameterT<T>::ReadJson(const nlohmann::json& value) {
    T v = m_value;
    VolumeValueFromJson(value, v);
    SetValue(std::move(v));
}

template <class T> nlohmann::json VolumeParameterT<T>::WriteJson() const {
    return VolumeValueToJson(m_value);
}

template <class T> std::string VolumeParameterT<T>::ValueText() const {
    return VolumeValueText(m_value);
}

} // namespace engine
