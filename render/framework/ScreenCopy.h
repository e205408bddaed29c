// ScreenCopy: the copy-through of the screen and final-post effects, where each pass
// names its own temporary's size, depth, filter and format: the source is copied into
// the temporary (plain copy), then back into the source through the material's passes.
#pragma once

#include "engine/pipeline/CommandBuffer.h"

namespace engine {
class Material;
}

struct ScreenCopyTarget {
    int nameId = 0;
    int width = 0;
    int height = 0;
    int depthBits = 0;
    engine::TargetFilter filter = engine::TargetFilter::Bilinear;
    engine::TargetFormat format = engine::TargetFormat::Default;
    // false: the camera's frame end releases it.
    bool release = true;
};

namespace ScreenCopy {

inline void Through(engine::CommandBuffer& cmd, const ScreenCopyTarget& temp, engine::Material* material,
                    engine::RenderTargetIdentifier source = engine::RenderTargetIdentifier::Camera()) {
    const auto target = engine::RenderTargetIdentifier::Temporary(temp.nameId);
    cmd.GetTemporaryRT(temp.nameId, temp.width, temp.height, temp.depthBits, temp.filter, temp.format);
    cmd.Blit(source, target);
    cmd.Blit(target, source, material, -1);
    if (temp.release)
        cmd.ReleaseTemporaryRT(temp.nameId);
}

// The camera's colour format with HDR when the camera renders in HDR ("default HDR").
inline engine::TargetFormat DefaultHdr() {
    return engine::TargetFormat::DefaultHDR;
}

} // namespace ScreenCopy
