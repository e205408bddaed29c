/*
 * Offers the scene's renderers as draw candidates and later draws a chosen one with a given
 * material and pass. Collect stores each renderer's pointer in its candidate and Draw casts it
 * back, so a renderer must outlive the candidates made from it.
 */
#include "engine/pipeline/SceneRendererSource.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Renderer.h"

namespace engine {

const Camera* SceneRendererSource::ViewOf(const CameraData& camera) {
    // An attached camera wins over the search by name, where the first match is taken if several
    // objects share the name.
    if (camera.camera)
        return camera.camera;
    for (const Camera* c : Camera::AllCameras())
        if (c->gameObject() && c->gameObject()->Name() == camera.name)
            return c;
    return nullptr;
}

void SceneRendererSource::Collect(const CameraData& camera, std::vector<DrawCandidate>& out) {
    const int untagged = NameId::Of("SRPDefaultUnlit");
    for (Renderer* r : Renderer::All()) {
        if (!r->IsActiveAndEnabled() || !r->GetMaterial())
            continue;
        const int layer = r->gameObject()->Layer();
        // Layer 5 tests mask bit 32; the shift needs a layer from 0 to 31.
        if ((camera.cullingMask & (1u << layer)) == 0)
            continue;
        Material* material = r->GetMaterial().get();
        DrawCandidate c;
        c.renderQueue = material->RenderQueue();
        c.layer = layer;
        c.renderingLayerMask = r->renderingLayerMask;
        c.sortingLayer = r->sortingLayer;
        c.sortingOrder = r->sortingOrder;
        c.distance = Vector3::Distance(camera.position, r->BoundsCenter());
        c.material = material;
        c.renderer = r;
        if (const auto& shader = material->GetShader())
            for (int p = 0; p < shader->PassCount(); ++p) {
                const std::string tag = shader->PassTag(p, "LightMode");
                // Every pass adds an entry, tagged or not, so the position in passTags equals the
                // shader's pass index.
                c.passTags.push_back(tag.empty() ? untagged : NameId::Of(tag));
            }
        out.push_back(std::move(c));
    }
}

void SceneRendererSource::Draw(const CameraData& camera, const DrawCandidate& candidate, Material& material,
                               int pass) {
    auto* r = static_cast<Renderer*>(const_cast<void*>(candidate.renderer));
    // When no camera is found, the view and projection set earlier stay in force.
    if (const Camera* view = ViewOf(camera))
        Graphics::SetViewProjection(view->WorldToCameraMatrix(), view->ProjectionMatrix());
    if (&material == r->GetMaterial().get()) {
        r->Draw(pass);
        return;
    }
    // An override material draws the renderer's geometry in place of its own material.
    const std::shared_ptr<Material> own = r->GetMaterial();
    // The aliasing constructor with an empty owner gives a pointer that never deletes the
    // material, which the caller must keep alive during the draw. The copy in own holds the
    // replaced material until it is put back.
    r->SetMaterial(std::shared_ptr<Material>(std::shared_ptr<Material>{}, &material));
    r->Draw(pass);
    r->SetMaterial(own);
}

} // namespace engine
