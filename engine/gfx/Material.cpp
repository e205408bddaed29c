/*
 * Builds and copies materials, and works out their place in the draw order.
 */
#include "engine/gfx/Material.h"

namespace engine {

// The base is initialised before m_shader, so the shader's name is read before the pointer is
// moved from.
Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : Object(name.empty() && shader ? shader->Name() : std::move(name)), m_shader(std::move(shader)) {}

Material::Material(const Material& other)
    : Object(other.Name()), m_shader(other.m_shader), m_props(other.m_props), m_keywords(other.m_keywords),
      m_renderQueue(other.m_renderQueue) {}

// An explicit queue of 0 or more wins; otherwise the first pass's tag decides, and an unknown or
// missing tag gives 2000.
int Material::RenderQueue() const {
    if (m_renderQueue >= 0)
        return m_renderQueue;
    const std::string q = m_shader && m_shader->PassCount() > 0 ? m_shader->PassTag(0, "Queue") : "";
    if (q == "Background")
        return 1000;
    if (q == "AlphaTest")
        return 2450;
    if (q == "Transparent")
        return 3000;
    if (q == "Overlay")
        return 4000;
    return 2000;
}

} // namespace engine
