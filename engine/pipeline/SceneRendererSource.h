// SceneRendererSource: the scene's renderer components as DrawRenderers candidates.
// A renderer is visible to a camera when it is active and enabled, has a material and
// its layer is in the camera's culling mask. Each shader pass answers to its
// "LightMode" tag, or to "SRPDefaultUnlit" when it has none, so a material whose shader
// has a pass tagged "ProjShadow" is drawn by a DrawRenderers asking for that tag and by
// no other; a renderer whose shader has no pass of a tag is not drawn for it. A
// renderer's rendering layers are its renderingLayerMask (all layers by default).
// Renderers draw with the matrices of the record's engine camera; a record made
// without one (CameraData::Make) uses the enabled scene camera of its name, if any.
#pragma once

#include "engine/pipeline/GlFrameExecutor.h"

namespace engine {

class Camera;

class SceneRendererSource : public RendererSource {
public:
    void Collect(const CameraData& camera, std::vector<DrawCandidate>& out) override;
    void Draw(const CameraData& camera, const DrawCandidate& candidate, Material& material,
              int pass) override;

    // The record's engine camera, else the enabled scene camera of the record's name
    // (nullptr when there is neither).
    static const Camera* ViewOf(const CameraData& camera);
};

} // namespace engine
