// PlaneReflectionPass: the objects' own "Reflection" passes (each mirrored about the
// plane) drawn into a third-size 16-bit target cleared to black, published as
// "_PlaneReflectionTexture" with the plane position "_ReflectionPlanePos". The layers
// drawn are fixed when the pass is built.
#pragma once

#include "render/framework/EffectPass.h"
#include "render/shadows/PlaneReflectionVolume.h"

#include <vector>

class PlaneReflectionPass : public EffectAttachmentPass {
public:
    PlaneReflectionPass(engine::RenderPassEvent evt, uint32_t mask);

    // Stores the description (8-bit RGBA) and handle.
    void SetUp(const engine::TargetDescriptor& targetDescriptor, engine::RenderTargetHandle handle);
    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    engine::RenderTargetIdentifier m_source;
    PlaneReflectionVolume* _planeReflectionVolume = nullptr;
    engine::FilteringSettings m_FilteringSettings;
    std::vector<int> m_ShaderTagIds;
    uint32_t layerMask;

    static constexpr const char* k_RenderTag = "PlaneReflectionPass";
};
