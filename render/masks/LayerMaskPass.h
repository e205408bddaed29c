// LayerMaskPass: what the tone-mapping masks (ToneMappingPass, CombatToneMappingPass)
// share. It draws one shader pass of the objects on its component's Mask layers into a
// third-size mask cleared to black and publishes the mask as a global texture for the
// shaders drawn later in the camera's frame; the mask is released at frame clean-up.
// A derived pass finds its component, names its tags and says where the Mask is.
//
// EnqueueCombatLayerMask is the features' rule: the battle camera only, while the
// component's Enable is on.
#pragma once

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeParameter.h"
#include "render/framework/EffectPass.h"

#include <vector>

class LayerMaskPass : public EffectAttachmentPass {
public:
    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    engine::RenderTargetIdentifier m_source;
    engine::FilteringSettings m_FilteringSettings;
    std::vector<int> m_ShaderTagIds;

protected:
    // renderTag: the pass's list; shaderTag: the shader pass drawn; maskTexture: the global it publishes.
    LayerMaskPass(engine::RenderPassEvent evt, const char* renderTag, const char* shaderTag,
                  const char* maskTexture);
    // The component's Mask, read again each frame; null when the stack has no such component.
    virtual const engine::LayerMaskParameter* MaskLayers() const = 0;
    // The layers of MaskLayers now (none without a component); derived constructors call it
    // once their component is found.
    void ReadMaskLayers();

private:
    const char* m_renderTag;
    const char* m_maskTexture;
};

template <class Volume, class Pass>
void EnqueueCombatLayerMask(engine::CameraRenderer& renderer, engine::RenderingData& renderingData,
                            const Volume* volume, Pass& pass, const engine::RenderTargetHandle& maskHandle) {
    if (renderingData.cameraData.name != EffectCameras::kCombatCamera)
        return;
    if (!volume || !volume->Enable->Value())
        return;
    pass.SetUp(renderingData.cameraData.cameraTargetDescriptor, maskHandle);
    renderer.EnqueuePass(&pass);
}
