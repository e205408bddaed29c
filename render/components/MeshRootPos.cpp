/*
 * Looks the renderer up again on every update, so a renderer or material added later is picked up
 * without a restart.
 */
#include "render/components/MeshRootPos.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Renderer.h"

void MeshRootPos::Update() {
    auto* renderer = gameObject()->GetComponent<engine::Renderer>();
    // Both are tested because the last step dereferences both.
    if (!renderer || !renderer->GetMaterial()) {
        m_warning.Once("MeshRootPos on " + Name() + ": no renderer with a material");
        return;
    }
    const engine::Vector3 p = transform()->Position();
    renderer->GetMaterial()->SetVector("_RootPos", {p.x, p.y, p.z, 0});
}
