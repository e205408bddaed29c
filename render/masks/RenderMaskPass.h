// RenderMaskPass: the scan effect's mask copy. Its source is copied into "MaskRTTemp"
// and back through the shader Custom/Mask/RenderScanEffectMask, which keeps the stage
// that "_MaskRT" marks. GameMaskRenderFeature builds it while GameMaskVolume is on.
#pragma once

#include "engine/pipeline/RenderPass.h"

#include <memory>

class RenderMaskPass : public engine::RenderPass {
public:
    explicit RenderMaskPass(engine::RenderPassEvent evt);

    void SetUp(engine::RenderTargetIdentifier source) { m_source = source; }
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    engine::RenderTargetIdentifier m_source = engine::RenderTargetIdentifier::Camera();
    std::shared_ptr<engine::Material> scanEffectMaskMat;

    static constexpr const char* k_RenderTag = "Render Mask Pass";
    // The address of the shader Custom/Mask/RenderScanEffectMask among the built-in resources.
    static constexpr const char* k_ShaderAddress = "resources://Shaders/Effects/RenderScanEffectMask";
};
