/*
 * Gives effect components a warning that is logged once until reset, and array writes that reuse
 * the storage a material already holds.
 */
#include "render/components/SceneEffectWarning.h"

#include "engine/core/Log.h"
#include "engine/gfx/Material.h"

// The flag belongs to the instance, not to the text: after one warning a different text is dropped
// too.
void SceneEffectWarning::Once(const std::string& text) {
    if (m_warned)
        return;
    m_warned = true;
    engine::Log::Warning(text);
}

namespace SceneEffectProperties {

void FloatArray(engine::Material& material, const std::string& name, const std::vector<float>& values) {
    // The material's own table is not const; Find hands out a const view of it.
    if (const auto* held = material.Properties().Find(name))
        if (const auto* array = std::get_if<std::vector<float>>(held)) {
            const_cast<std::vector<float>&>(*array) = values; // reuses its storage
            return;
        }
    // Reached when the name is not in the table yet or holds a value of another type.
    material.SetFloatArray(name, values);
}

void VectorArray(engine::Material& material, const std::string& name,
                 const std::vector<engine::Vector4>& values) {
    if (const auto* held = material.Properties().Find(name))
        if (const auto* array = std::get_if<std::vector<engine::Vector4>>(held)) {
            const_cast<std::vector<engine::Vector4>&>(*array) = values;
            return;
        }
    material.SetVectorArray(name, values);
}

} // namespace SceneEffectProperties
