// Shared by the scene effect components: a component that cannot do its work (its
// renderer, material or scene object missing, a count out of range) says so once,
// not every frame, and writes nothing.
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {
class Material;
}

class SceneEffectWarning {
public:
    // Logs text as a warning the first time only (until Reset).
    void Once(const std::string& text);
    void Reset() { m_warned = false; }
    bool Warned() const { return m_warned; }

private:
    bool m_warned = false;
};

namespace SceneEffectProperties {
// Writes values into the material's array of that name in place when it already holds
// an array, so a running component allocates nothing per frame.
void FloatArray(engine::Material& material, const std::string& name, const std::vector<float>& values);
void VectorArray(engine::Material& material, const std::string& name,
                 const std::vector<engine::Vector4>& values);
} // namespace SceneEffectProperties
