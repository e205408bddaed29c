// ZoomVolumetricLightPass: draws the light-emitting objects of the component's
// layerMask into "_ZoomVolumetricLightMask" (cleared to black, each object through the
// mask material, which reads the camera's picture as "_ZoomVolumetricLightSource" so the
// emitters keep their colours), then draws the camera image again through the radial
// shaft material that smears the mask from the focus point.
#pragma once

#include "render/framework/EffectPass.h"
#include "render/volumetric/ZoomVolumetricLightVolume.h"

#include <memory>
#include <vector>

class ZoomVolumetricLightPass : public EffectAttachmentPass {
public:
    ZoomVolumetricLightPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat,
                            std::shared_ptr<engine::Material> maskMat);

    // Stores the mask's description (colour forced to 8-bit RGBA) and handle.
    void SetUp(const engine::TargetDescriptor& targetDescriptor, engine::RenderTargetHandle handle);
    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void SetParam();

    engine::RenderTargetIdentifier m_source;
    engine::RenderTargetHandle m_temp;
    engine::FilteringSettings m_FilteringSettings;
    std::vector<int> m_ShaderTagIds;
    std::shared_ptr<engine::Material> mat;
    std::shared_ptr<engine::Material> maskMat;
    ZoomVolumetricLightVolume* _zoomVolumetricLightVolume = nullptr;

    static const int FocusPowerId;
    static const int FocusDetailId;
    static const int FocusScreenPositionId;
    static const int ReferenceResolutionXId;

    static constexpr const char* k_RenderTag = "ZoomVolumetricLightRenderPass";
};
