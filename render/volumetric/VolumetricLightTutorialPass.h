// VolumetricLightTutorialPass: screen-space light shafts. The bright parts of the
// image are marched at half size towards the light's place on the screen (pass 0,
// "_LightScreenPos"), blurred at a quarter size five times between "b1" and "b2"
// (pass 1, a growing "_BlurRange"), and added back over the camera image (pass 2,
// reading "_LightTex"). Records nothing without a material or when the camera's
// post-processing is off.
//
// The light is the scene's first directional light, else its first light of another
// kind (searched again when it goes, at most every 60 frames while there is none);
// its position is projected with the camera. Without a light the shafts come from
// the top centre of the screen; a light behind the camera throws none.
#pragma once

#include "engine/core/Object.h"
#include "engine/pipeline/RenderPass.h"

#include <memory>
#include <random>

namespace engine {
class Light;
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

    // (u, v) of the light on the camera's screen, z = 1 when it throws shafts (0 behind
    // the camera).
    engine::Vector4 LightScreenPosition(const engine::CameraData& camera);

private:
    std::mt19937 m_random{std::random_device{}()};
    engine::Ref<engine::Light> m_light;
    int m_framesSinceSearch = -1;
};
