// ProjShadowPass: the projected shadows. It publishes the ground plane, shadow light,
// shadow colour, gradient and environment colour as global values, draws the casters'
// own "ProjShadow" passes (their silhouettes projected on the plane) into a half-size
// single-channel mask cleared to white, blurs it up into "shadowTempRT" and publishes
// that as "_ShadowRT", allocated until the end of the camera's frame.
#pragma once

#include "render/framework/EffectPass.h"
#include "render/shadows/ProjShadowVolume.h"

#include <memory>
#include <vector>

class ProjShadowPass : public EffectAttachmentPass {
public:
    ProjShadowPass(engine::RenderQueueRange renderQueueRange, engine::RenderPassEvent evt,
                   std::shared_ptr<engine::Material> mat, std::shared_ptr<engine::Material> blurMat);

    // Stores the description (8-bit single channel, no depth) and handle.
    void SetUp(const engine::TargetDescriptor& targetDescriptor, engine::RenderTargetHandle handle);
    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    std::shared_ptr<engine::Material> shadowMat;
    std::shared_ptr<engine::Material> blurMat;
    engine::RenderTargetIdentifier m_source;
    engine::FilteringSettings m_FilteringSettings;
    static constexpr const char* m_ProfilerTag = "Render Shadow Pass";
    std::vector<int> m_ShaderTagIds;
    ProjShadowVolume* _shadowVolume = nullptr;
    // The lights family's component, reached by name: its EnvironmentColor parameter.
    engine::VolumeComponent* _environmentLightVolume = nullptr;
};
