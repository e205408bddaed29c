// Rain on the screen (WeatherRenderFeature, RainScreenPass): the camera image re-drawn
// through the rain material, for the camera named in renderCamera while
// RainScreenVolume is on. The material's "_Alpha", "_T" and "_Blur" come from
// GlobalVolumeAnim.
#pragma once

#include "engine/pipeline/RenderPass.h"
#include "engine/pipeline/RendererFeature.h"
#include "render/screen/ScreenVolumes.h"

#include <memory>
#include <string>

class RainScreenPass : public engine::RenderPass {
public:
    RainScreenPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> rainMat);
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    std::shared_ptr<engine::Material> mat;
    static constexpr const char* cmdTag = "RainScreenRenderPass";
};

class WeatherRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent evt = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::shared_ptr<engine::Material> rainMat;
    std::string renderCamera;
    RainScreenVolume* _rainScreenVolume = nullptr;
    std::unique_ptr<RainScreenPass> _rainScreenPass;
};
