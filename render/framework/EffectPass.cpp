/*
 * Implements the helpers effect passes record with: size reduction, temporary targets, the copy
 * out and back through a material, and numbered ids. EffectAttachmentPass pairs
 * ConfigureAttachment, which acquires a target, with FrameCleanup, which gives it back.
 */
#include "render/framework/EffectPass.h"

#include <algorithm>
#include <string>

namespace EffectPass {

// The inner max prevents a division by zero, the outer one an empty target: 1080 by 4 gives 270, 3
// by 8 gives 1, and 100 by 0 stays 100.
int Reduced(int size, int divisor) {
    return std::max(size / std::max(divisor, 1), 1);
}

void GetCopyTarget(engine::CommandBuffer& cmd, int nameId, int width, int height, engine::TargetFilter filter,
                   engine::TargetFormat format, int depthBits) {
    // Depth bits come before filter and format here, unlike in this helper's own parameter list.
    cmd.GetTemporaryRT(nameId, width, height, depthBits, filter, format);
}

void CopyThrough(engine::CommandBuffer& cmd, int tempId, int width, int height, engine::Material* material,
                 int pass, engine::TargetFilter filter, bool keepToEndOfFrame) {
    const auto camera = engine::RenderTargetIdentifier::Camera();
    const auto temp = engine::RenderTargetIdentifier::Temporary(tempId);
    GetCopyTarget(cmd, tempId, width, height, filter);
    // The image goes to the temporary first because the second blit writes the camera target and
    // so cannot also read from it.
    cmd.Blit(camera, temp);
    cmd.Blit(temp, camera, material, pass);
    if (!keepToEndOfFrame)
        cmd.ReleaseTemporaryRT(tempId);
}

// Index i holds the id of the name ending in i; a count of 0 or less gives an empty list.
std::vector<int> NumberedIds(std::string_view prefix, int count) {
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(engine::NameId::Of(std::string(prefix) + std::to_string(i)));
    return ids;
}

} // namespace EffectPass

void EffectAttachmentPass::ConfigureAttachment(engine::CommandBuffer& cmd, int divisor,
                                               engine::TargetFormat format, int depthBits,
                                               engine::TargetFilter filter, engine::Color clear) {
    // Works on a copy, so the feature's description keeps its full size: 1920x1080 with divisor 2
    // acquires 960x540.
    engine::TargetDescriptor d = descriptor;
    if (divisor > 1) {
        d.width = std::max(d.width / divisor, 1);
        d.height = std::max(d.height / divisor, 1);
    }
    d.colorFormat = format;
    d.depthBufferBits = depthBits;
    cmd.GetTemporaryRT(attachmentHandle.id, d, filter);
    ConfigureTarget(attachmentHandle.Identifier());
    ConfigureClear(depthBits > 0 ? engine::ClearColor | engine::ClearDepth : engine::ClearColor, clear);
}

void EffectAttachmentPass::FrameCleanup(engine::CommandBuffer& cmd) {
    // A handle at the camera target means there is nothing to release. Resetting it below keeps a
    // second cleanup from releasing the same id twice.
    if (attachmentHandle != engine::RenderTargetHandle::CameraTarget())
        cmd.ReleaseTemporaryRT(attachmentHandle.id);
    attachmentHandle = engine::RenderTargetHandle::CameraTarget();
}
