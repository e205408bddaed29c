/*
 * Stores the target and clear choices of a pass for the renderer to read later, and builds the
 * basic description of a camera.
 */
#include "engine/pipeline/RenderPass.h"

#include "engine/core/TypeName.h"

#include <typeinfo>

namespace engine {

void RenderPass::ConfigureTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth) {
    colorAttachment = color;
    depthAttachment = depth;
    overrideCameraTarget = true;
}

void RenderPass::ConfigureClear(uint8_t flags, Color color) {
    clearFlags = flags;
    clearColor = color;
}

std::string RenderPass::Name() const {
    // typeid of a dereferenced polymorphic object gives its dynamic type, so a subclass is named
    // without overriding this.
    return SimpleName(DemangledName(typeid(*this)));
}

CameraData CameraData::Make(std::string name, int width, int height, bool hdr, int depthBits) {
    CameraData d;
    d.name = std::move(name);
    // The scaled size starts unscaled; code that changes it must also change the descriptor, which
    // holds its own copy.
    d.pixelWidth = d.scaledPixelWidth = width;
    d.pixelHeight = d.scaledPixelHeight = height;
    d.isHdrEnabled = hdr;
    d.cameraTargetDescriptor = {width, height, hdr ? TargetFormat::DefaultHDR : TargetFormat::Default,
                                depthBits};
    return d;
}

} // namespace engine
