// SceneRendererSource: the scene's renderer components as DrawRenderers candidates.
// A renderer is visible to a camera when it is active and enabled, has a material and
// its layer is in the camera's culling mask. Each shader pass answers to its
// "LightMode" tag, or to "SRPDefaultUnlit" when it has none. The engine's renderers
// have no rendering layers of their own and count as being on all of them.
#pragma once

#include "engine/pipeline/GlFrameExecutor.h"

namespace engine {

class SceneRendererSource : public RendererSource {
public:
    void Collect(const CameraData& camera, std::vector<DrawCandidate>& out) override;
    void Draw(const CameraData& camera, const DrawCandidate& candidate, Material& material,
              int pass) override;
};

} // namespace engine
