// The map fog (FogRenderFeature, FogRenderPass) and the battle fog
// (SceneFogRenderFeature, SceneFogRenderPass): the camera image re-drawn through the
// fog material, whose copy target lives to the end of the camera's frame.
#pragma once

#include "engine/pipeline/RenderPass.h"
#include "engine/pipeline/RendererFeature.h"
#include "render/screen/ScreenVolumes.h"

#include <memory>

class FogRenderPass : public engine::RenderPass {
public:
    FogRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void SetParams();

    std::shared_ptr<engine::Material> fogMat;
    FogVolume* _fogVolume = nullptr;
    static constexpr const char* cmdTag = "FogRenderPass";
};

class FogRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent evt = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::shared_ptr<engine::Material> mat;
    std::unique_ptr<FogRenderPass> _fogRenderPass;
    FogVolume* _fogVolume = nullptr;
};

class SceneFogRenderPass : public engine::RenderPass {
public:
    SceneFogRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void SetParams();

    std::shared_ptr<engine::Material> fogMat;
    SceneFogVolume* _fogVolume = nullptr;
    static constexpr const char* cmdTag = "SceneFogRenderPass";
};

class SceneFogRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent evt = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::shared_ptr<engine::Material> mat;
    std::unique_ptr<SceneFogRenderPass> _fogRenderPass;
    SceneFogVolume* _fogVolume = nullptr;
};
