// RenderPass: a piece of a camera's frame at a fixed injection point. The renderer,
// for every pass a feature enqueued: calls Configure (a pass that draws into its own
// attachment acquires it there and calls ConfigureTarget / ConfigureClear), binds and
// clears the configured target (the camera target otherwise), calls Execute, and at
// the end of the camera's frame calls FrameCleanup.
#pragma once

#include "engine/pipeline/CommandBuffer.h"
#include "engine/pipeline/RenderingData.h"

#include <string>

namespace engine {

class RenderContext;

class RenderPass {
public:
    virtual ~RenderPass() = default;

    virtual void Configure(CommandBuffer& cmd, const TargetDescriptor& cameraTextureDescriptor) {
        (void)cmd;
        (void)cameraTextureDescriptor;
    }
    virtual void Execute(RenderContext& context, RenderingData& renderingData) = 0;
    virtual void FrameCleanup(CommandBuffer& cmd) { (void)cmd; }

    void ConfigureTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth = {});
    void ConfigureClear(uint8_t flags, Color color);

    // The name the frame dump shows: the pass's class name.
    virtual std::string Name() const;

    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingOpaques;

    // Target state the renderer reads after Configure; reset before each Configure.
    RenderTargetIdentifier colorAttachment = RenderTargetIdentifier::Camera();
    RenderTargetIdentifier depthAttachment;
    uint8_t clearFlags = ClearNone;
    Color clearColor{0, 0, 0, 0};
    bool overrideCameraTarget = false;
};

} // namespace engine
