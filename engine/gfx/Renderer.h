// Renderer: a component that draws something in the scene with a material. Cameras draw
// renderers whose layer is in their culling mask: opaque queues front to back, then
// transparent ones by sorting layer, sorting order and distance (far first).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Camera;
class Material;

class Renderer : public Behaviour {
public:
    Renderer();
    ~Renderer() override;

    const std::shared_ptr<Material>& GetMaterial() const { return m_material; }
    void SetMaterial(std::shared_ptr<Material> m) { m_material = std::move(m); }
    int sortingLayer = 0;
    int sortingOrder = 0;
    // The rendering layers a draw's rendering-layer mask selects by (all by default).
    uint32_t renderingLayerMask = 0xFFFFFFFFu;

    // World-space centre used for distance sorting.
    virtual Vector3 BoundsCenter() const;
    // Draws with the current camera's matrices; pass < 0: every pass of the material.
    virtual void Draw(int pass = -1) = 0;

    static const std::vector<Renderer*>& All();
    void Fields(FieldArchive& archive) override;

protected:
    std::shared_ptr<Material> m_material;
};

} // namespace engine
