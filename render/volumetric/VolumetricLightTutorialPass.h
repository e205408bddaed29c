// VolumetricLightTutorialPass: screen-space light shafts. The bright parts of the
// image are marched at half size (pass 0), blurred at a quarter size five times
// between "b1" and "b2" (pass 1, a growing "_BlurRange"), and added back over the
// camera image (pass 2, reading "_LightTex"). Records nothing without a material or
// when the camera's post-processing is off.
#pragma once

#include "engine/pipeline/RenderPass.h"

#include <memory>
#include <random>

namespace engine {
class Material;
class Shader;
} // namespace engine

struct VolumetricLightTutorialSetting {
    engine::RenderPassEvent passEvent = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::shared_ptr<engine::Shader> shader;
    float intensity = 0.7f;
    float stepTimes = 16;
    float blurRange = 1;
};

class VolumetricLightTutorialPass : public engine::RenderPass {
public:
    explicit VolumetricLightTutorialPass(const VolumetricLightTutorialSetting& setting);

    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    std::shared_ptr<engine::Material> material;
    engine::TargetDescriptor dsp;
    engine::RenderTargetIdentifier cameraTarget;
    engine::RenderTargetHandle temp;
    engine::RenderTargetHandle buffer01;
    engine::RenderTargetHandle buffer02;
    VolumetricLightTutorialSetting setting;

    static constexpr const char* k_RenderTag = "VolumetricLightTutorial";

private:
    std::mt19937 m_random{std::random_device{}()};
};
