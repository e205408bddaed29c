/*
 * Typed reads from a store of named variant values. Each getter looks the name up with Find,
 * checks which type is held and, when the name is missing or the type doesn't fit, returns the
 * caller's fallback or an empty result rather than throwing.
 */
#include "engine/gfx/ShaderProperties.h"

namespace engine {

// An int is converted, so a property set as 2 reads as 2.0f.
float ShaderProperties::GetFloat(const std::string& name, float fallback) const {
    const Value* v = Find(name);
    if (v && std::holds_alternative<float>(*v))
        return std::get<float>(*v);
    if (v && std::holds_alternative<int>(*v))
        return static_cast<float>(std::get<int>(*v));
    return fallback;
}

// A float loses its fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
int ShaderProperties::GetInt(const std::string& name, int fallback) const {
    const Value* v = Find(name);
    if (v && std::holds_alternative<int>(*v))
        return std::get<int>(*v);
    if (v && std::holds_alternative<float>(*v))
        return static_cast<int>(std::get<float>(*v));
    return fallback;
}

Vector4 ShaderProperties::GetVector(const std::string& name, Vector4 fallback) const {
    const Value* v = Find(name);
    return v && std::holds_alternative<Vector4>(*v) ? std::get<Vector4>(*v) : fallback;
}

// Colours share the Vector4 type with GetVector, with x, y, z, w read as the four channels in
// order.
Color ShaderProperties::GetColor(const std::string& name, Color fallback) const {
    const Value* v = Find(name);
    if (!v || !std::holds_alternative<Vector4>(*v))
        return fallback;
    const Vector4 c = std::get<Vector4>(*v);
    return {c.x, c.y, c.z, c.w};
}

std::shared_ptr<Texture> ShaderProperties::GetTexture(const std::string& name) const {
    const Value* v = Find(name);
    return v && std::holds_alternative<std::shared_ptr<Texture>>(*v) ? std::get<std::shared_ptr<Texture>>(*v)
                                                                     : nullptr;
}

// Returns a copy, so changing it leaves the stored array alone; a single float isn't widened to an
// array.
std::vector<float> ShaderProperties::GetFloatArray(const std::string& name) const {
    const Value* v = Find(name);
    return v && std::holds_alternative<std::vector<float>>(*v) ? std::get<std::vector<float>>(*v)
                                                               : std::vector<float>{};
}

std::vector<Vector4> ShaderProperties::GetVectorArray(const std::string& name) const {
    const Value* v = Find(name);
    return v && std::holds_alternative<std::vector<Vector4>>(*v) ? std::get<std::vector<Vector4>>(*v)
                                                                 : std::vector<Vector4>{};
}

} // namespace engine
