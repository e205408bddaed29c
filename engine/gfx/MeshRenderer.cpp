/*
 * Draws its mesh through Graphics, for one material pass or all of them, and reports the
 * world-space centre of the mesh's bounds.
 */
#include "engine/gfx/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"

namespace engine {

Vector3 MeshRenderer::BoundsCenter() const {
    if (!m_mesh || !transform())
        return Renderer::BoundsCenter();
    const auto [lo, hi] = m_mesh->Bounds();
    return transform()->TransformPoint((lo + hi) * 0.5f);
}

void MeshRenderer::Draw(int pass) {
    if (!m_mesh || !m_material)
        return;
    const Matrix4x4 model = transform()->LocalToWorldMatrix();
    if (pass >= 0) {
        Graphics::DrawMesh(*m_mesh, model, *m_material, pass);
        return;
    }
    // A material without a shader has 0 passes; the minimum of 1 still sends it to DrawMesh, where
    // the error shader can show.
    const int passes = std::max(m_material->PassCount(), 1);
    for (int p = 0; p < passes; ++p)
        Graphics::DrawMesh(*m_mesh, model, *m_material, p);
}

} // namespace engine
