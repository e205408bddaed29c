// MeshRenderer: draws a mesh at its object's transform with its material.
//
//   auto* r = go->AddComponent<engine::MeshRenderer>();
//   r->SetMesh(engine::Mesh::Quad(2, 2)); r->SetMaterial(material);
#pragma once

#include "engine/gfx/Renderer.h"

namespace engine {

class Mesh;

class MeshRenderer : public Renderer {
public:
    const std::shared_ptr<Mesh>& GetMesh() const { return m_mesh; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { m_mesh = std::move(mesh); }
    Vector3 BoundsCenter() const override;
    void Draw(int pass = -1) override;

private:
    std::shared_ptr<Mesh> m_mesh;
};

} // namespace engine
