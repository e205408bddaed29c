// ZoomBlurRenderFeature: the zoom blur on the camera named CameraName (default empty:
// no named camera), before post-processing, while ZoomBlur is active. Its pass logs
// "Material not created" on every frame it runs without a material.
#pragma once

#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPass.h"
#include "engine/pipeline/RendererFeature.h"
#include "render/framework/ZoomBlur.h"

#include <memory>
#include <string>

class ZoomBlurRenderFeature : public engine::RendererFeature {
public:
    class ZoomBlurPass : public engine::RenderPass {
    public:
        ZoomBlurPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);

        void SetUp(engine::RenderTargetIdentifier target) { currentTarget = target; }
        void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
        void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

        static constexpr const char* k_RenderTag = "Render ZoomBlur Effects";
        static const int MainTexId;
        static const int TempTargetId;
        static const int FocusPowerId;
        static const int FocusDetailId;
        static const int FocusScreenPositionId;
        static const int ReferenceResolutionXId;

        ZoomBlur* zoomBlur = nullptr;
        std::shared_ptr<engine::Material> ZoomBlurMat;
        engine::RenderTargetIdentifier currentTarget = engine::RenderTargetIdentifier::Camera();
    };

    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    std::shared_ptr<engine::Material> mat;
    std::string CameraName;

    ZoomBlur* zoomBlur = nullptr;
    std::unique_ptr<ZoomBlurPass> zoomBlurPass;
};

using ZoomBlurPass = ZoomBlurRenderFeature::ZoomBlurPass;
