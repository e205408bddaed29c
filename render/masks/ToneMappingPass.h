// ToneMappingPass: draws the "AlphaBuffer" shader pass of the objects on the component's Mask
// layers into a third-size mask cleared to black and publishes it as "_ToneMappingMask" for the
// shaders drawn later in the camera's frame. The mask is released at frame clean-up.
#pragma once

#include "render/framework/EffectPass.h"
#include "render/masks/ToneMappingVolume.h"

#include <vector>

class ToneMappingPass : public EffectAttachmentPass {
public:
    explicit ToneMappingPass(engine::RenderPassEvent evt);

    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    engine::RenderTargetIdentifier m_source;
    engine::FilteringSettings m_FilteringSettings;
    std::vector<int> m_ShaderTagIds;
    ToneMappingVolume* volume = nullptr;

    static constexpr const char* k_RenderTag = "ToneMappingPass";
    static constexpr const char* k_ShaderTag = "AlphaBuffer";
    static constexpr const char* k_MaskTexture = "_ToneMappingMask";
};
