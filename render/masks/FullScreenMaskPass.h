// FullScreenMaskPass: the game stage's objects drawn white through the mask material's
// pass 0, then the occluders black through its pass 1, into "_MaskRT" (8-bit RGBA,
// 32-bit depth). GameMaskRenderFeature builds it while GameMaskVolume is on.
// Without a material it logs "材质丢失" on every frame it runs.
#pragma once

#include "render/framework/EffectPass.h"
#include "render/masks/GameMaskVolume.h"

#include <memory>
#include <vector>

class FullScreenMaskPass : public EffectAttachmentPass {
public:
    FullScreenMaskPass(engine::RenderQueueRange renderQueueRange, engine::RenderPassEvent evt,
                       std::shared_ptr<engine::Material> mat);

    // Stores the description (8-bit RGBA, 32 depth bits) and handle.
    void SetUp(const engine::TargetDescriptor& targetDescriptor, engine::RenderTargetHandle handle);
    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    std::shared_ptr<engine::Material> maskMat;
    engine::RenderTargetIdentifier m_source;
    engine::FilteringSettings m_FilteringSettings;
    engine::FilteringSettings m_FilteringOcclusionSettings;
    static constexpr const char* m_ProfilerTag = "Render FullScreenMask Pass";
    std::vector<int> m_ShaderTagIds;
    GameMaskVolume* _gameMaskVolume = nullptr;
};
