// CombatToneMappingPass: draws the "CombatAlphaBuffer" shader pass of the objects on the component's Mask
// layers into a third-size mask cleared to black and publishes it as "_CombatRoleMask" for the
// shaders drawn later in the camera's frame. The mask is released at frame clean-up.
#pragma once

#include "render/framework/EffectPass.h"
#include "render/masks/CombatToneMappingVolume.h"

#include <vector>

class CombatToneMappingPass : public EffectAttachmentPass {
public:
    explicit CombatToneMappingPass(engine::RenderPassEvent evt);

    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    engine::RenderTargetIdentifier m_source;
    engine::FilteringSettings m_FilteringSettings;
    std::vector<int> m_ShaderTagIds;
    CombatToneMappingVolume* CombatVolume = nullptr;

    static constexpr const char* k_RenderTag = "CombatToneMappingPass";
    static constexpr const char* k_ShaderTag = "CombatAlphaBuffer";
    static constexpr const char* k_MaskTexture = "_CombatRoleMask";
};
