/*
 * Copies the source into a temporary target and draws it back through the material, so the
 * material reads one target while writing another. The temporary is requested before both blits
 * and released after them, if asked.
 */
#include "render/framework/ScreenCopy.h"

namespace ScreenCopy {

void Through(engine::CommandBuffer& cmd, const ScreenCopyTarget& temp, engine::Material* material,
             engine::RenderTargetIdentifier source) {
    const auto target = engine::RenderTargetIdentifier::Temporary(temp.nameId);
    cmd.GetTemporaryRT(temp.nameId, temp.width, temp.height, temp.depthBits, temp.filter, temp.format);
    cmd.Blit(source, target);
    cmd.Blit(target, source, material, -1);
    if (temp.release)
        cmd.ReleaseTemporaryRT(temp.nameId);
}

engine::TargetFormat DefaultHdr() {
    return engine::TargetFormat::DefaultHDR;
}

} // namespace ScreenCopy
