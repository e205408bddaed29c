// The galaxy backdrop (GalaxyRenderFeature, GalaxyPass): drawn before transparent
// objects for the camera named in CameraName, while GalaxyVolume is on.
#pragma once

#include "engine/pipeline/RenderPass.h"
#include "engine/pipeline/RendererFeature.h"
#include "render/screen/ScreenVolumes.h"

#include <memory>
#include <string>

class GalaxyPass : public engine::RenderPass {
public:
    explicit GalaxyPass(std::shared_ptr<engine::Material> mat);
    void SetUp(engine::RenderTargetIdentifier source) { m_source = source; }
    void SetParams();
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    // Shared, not copied: SetParams writes into this object, so whoever else holds the material
    // sees the new values.
    std::shared_ptr<engine::Material> fullScreenGalaxyMat;
    // Not owned by the pass; null makes Execute return early.
    GalaxyVolume* _galaxyVolume = nullptr;
    engine::RenderTargetIdentifier m_source = engine::RenderTargetIdentifier::Camera();
    static constexpr const char* cmdTag = "Galaxy Render Pass";
};

class GalaxyRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    // Passed on in Create(), so a material assigned later reaches the pass only when Create() runs
    // again.
    std::shared_ptr<engine::Material> GalaxyMat;
    std::string CameraName;
    // Owned here while the renderer gets a raw pointer, so the feature must outlive the frame it
    // was enqueued for.
    std::unique_ptr<GalaxyPass> _galaxyPass;
    GalaxyVolume* _galaxyVolume = nullptr;
};
