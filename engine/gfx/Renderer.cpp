/*
 * Keeps a static list of live renderers that the constructor joins and the destructor leaves, so
 * All() gives them in creation order, and passes the sorting and layer-mask fields to an archive.
 */
#include "engine/gfx/Renderer.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> all;
    return all;
}
} // namespace

Renderer::Renderer() {
    Registry().push_back(this);
}

Renderer::~Renderer() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Renderer*>& Renderer::All() {
    return Registry();
}

Vector3 Renderer::BoundsCenter() const {
    return transform() ? transform()->Position() : Vector3{};
}

void Renderer::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("sortingLayer", sortingLayer);
    a.Field("sortingOrder", sortingOrder);
    // The unsigned mask goes through a signed 64-bit copy, which holds 0xFFFFFFFF as 4294967295,
    // and is narrowed back afterwards.
    int64_t renderingLayers = renderingLayerMask;
    a.Field("renderingLayerMask", renderingLayers);
    renderingLayerMask = static_cast<uint32_t>(renderingLayers);
}

} // namespace engine
