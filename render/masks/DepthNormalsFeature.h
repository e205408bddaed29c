// DepthNormalsFeature: the depth-and-normals prepass on every camera. It builds its pass
// only when the depth-and-normals shader is found; without it the error
// "DepthNormalsTextureShader not found" is logged once and nothing is enqueued.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/masks/DepthNormalsPass.h"

#include <memory>
#include <string>

class DepthNormalsFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    // Where the platform's depth-and-normals shader lives.
    std::string shader = "resources://Shaders/Effects/DepthNormals";

    std::unique_ptr<DepthNormalsPass> depthNormalsPass;
    engine::RenderTargetHandle depthNormalsTexture;
    std::shared_ptr<engine::Material> depthNormalsMaterial;
};
