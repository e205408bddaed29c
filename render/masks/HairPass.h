// HairPass: the hair mask. Faces ("FaceBuffer" passes of the face layers) and then hair
// ("HairBuffer" passes of the hair layers) are drawn front to back into a single-channel
// mask with the camera's depth bits, sharing its depth buffer, and published as
// "_HairMask" for the shaders drawn later in the frame.
#pragma once

#include "render/framework/EffectPass.h"

#include <cstdint>

class HairPass : public EffectAttachmentPass {
public:
    HairPass(engine::RenderPassEvent evt, uint32_t faceLayer, uint32_t hairLayer);

    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    engine::RenderTargetIdentifier m_source;
    engine::FilteringSettings m_face_FilteringSettings;
    engine::FilteringSettings m_hair_FilteringSettings;
    int faceShaderTagId;
    int hairShaderTagId;
    uint32_t faceLayer;
    uint32_t hairLayer;

    static constexpr const char* k_ProfilingTag = "HairMaskPass";
};
