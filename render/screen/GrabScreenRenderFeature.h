// The screen grab (GrabScreenRenderFeature, GrabScreenPass): a half-size copy of the
// camera image published as "_GrabScreenTex" for materials drawn later in the frame,
// and the grab clear (ClearGrabScreenRenderFeature): a tenth-size single-channel
// target cleared to black that lives to the end of the camera's frame.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/framework/EffectPass.h"

#include <memory>

class GrabScreenPass : public engine::RenderPass {
public:
    explicit GrabScreenPass(engine::RenderPassEvent evt);
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    static constexpr const char* cmdTag = "GrabScreenPass";
};

class GrabScreenRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent evt = engine::RenderPassEvent::AfterRenderingOpaques;
    std::unique_ptr<GrabScreenPass> _grabScreenPass;
};

class ClearGrabScreenRenderFeature : public engine::RendererFeature {
public:
    class ClearGrabScreenRenderPass : public EffectAttachmentPass {
    public:
        explicit ClearGrabScreenRenderPass(engine::RenderPassEvent evt);
        void Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor& cameraDescriptor) override;
        void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
        // The target stays to the end of the camera's frame.
        void FrameCleanup(engine::CommandBuffer&) override {}

        engine::RenderTargetIdentifier m_source = engine::RenderTargetIdentifier::Camera();
    };

    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent _evt = engine::RenderPassEvent::BeforeRenderingOpaques;
    std::unique_ptr<ClearGrabScreenRenderPass> _clearGrabScreenRenderPass;
    engine::RenderTargetHandle _targetHandle;
};
