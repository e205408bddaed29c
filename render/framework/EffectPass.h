// What the effect passes share: the pooled-list execution, copy targets, attachments,
// pass-owned ids and the fixed camera names. An effect's own file then holds only its
// guards, its properties and its copies.
//
//   void MyPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
//       if (!mat || !_myVolume || !_myVolume->IsActive())
//           return;                                    // nothing recorded
//       EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) { Render(cmd, data); });
//   }
//   void MyPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& data) {
//       static const int tempId = engine::NameId::Of("MyTempRT");     // a pass-owned id
//       EffectPass::CopyThrough(*cmd, tempId, data.cameraData.pixelWidth, data.cameraData.pixelHeight,
//                               mat.get());
//   }
//
// Attachment passes derive from EffectAttachmentPass: the feature writes `descriptor`
// and `attachmentHandle` each frame, Configure acquires the attachment (optionally at the
// description's size divided by a factor), makes it the target and clears it, and
// FrameCleanup releases it and points the handle back at the camera target.
#pragma once

#include "engine/pipeline/CommandBuffer.h"
#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPass.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Material;
}

namespace EffectCameras {
inline constexpr const char* kCombatCamera = "CombatCamera";
inline constexpr const char* kMapCamera = "obj_mapCamera";
inline constexpr const char* kSceneCamera = "SceneCamera";
} // namespace EffectCameras

namespace EffectPass {

// Takes a list from the pool under tag, lets body record into it (inside a profiling
// scope of the same name when asked), hands it to the context and returns it.
template <class Body>
void Record(engine::RenderContext& context, const char* tag, Body&& body, bool profilingScope = false) {
    engine::CommandBuffer* cmd = engine::CommandBufferPool::Get(tag);
    if (profilingScope) {
        engine::ProfilingScope scope(cmd, tag);
        body(cmd);
    } else {
        body(cmd);
    }
    context.ExecuteCommandBuffer(*cmd);
    engine::CommandBufferPool::Release(cmd);
}

// size / divisor by integer division, never below 1 (a divisor below 1 counts as 1).
int Reduced(int size, int divisor);

// A copy target: no depth unless asked, bilinear unless asked, the default format unless asked.
void GetCopyTarget(engine::CommandBuffer& cmd, int nameId, int width, int height,
                   engine::TargetFilter filter = engine::TargetFilter::Bilinear,
                   engine::TargetFormat format = engine::TargetFormat::Default, int depthBits = 0);

// The in-place effect of most passes: the camera image is copied into the temporary
// (acquired at width x height, plain copy), then copied back into the camera target
// through the material (pass -1: every pass). The temporary is released at the end
// unless keepToEndOfFrame, when the camera's frame end releases it.
void CopyThrough(engine::CommandBuffer& cmd, int tempId, int width, int height, engine::Material* material,
                 int pass = -1, engine::TargetFilter filter = engine::TargetFilter::Bilinear,
                 bool keepToEndOfFrame = false);

// Ids of prefix + "0" .. prefix + (count-1): "_DownSampleRTId0", "_DownSampleRTId1".
std::vector<int> NumberedIds(std::string_view prefix, int count);

} // namespace EffectPass

class EffectAttachmentPass : public engine::RenderPass {
public:
    // Written by the feature before each enqueue.
    void SetUp(const engine::TargetDescriptor& targetDescriptor, engine::RenderTargetHandle handle) {
        descriptor = targetDescriptor;
        attachmentHandle = handle;
    }
    void FrameCleanup(engine::CommandBuffer& cmd) override;

    engine::RenderTargetHandle attachmentHandle;
    engine::TargetDescriptor descriptor;

protected:
    // Acquires the attachment by the handle's id at the description's size divided by
    // divisor (1: the full description) with the given format, depth bits and filter,
    // makes it the pass's render target and clears its colour (and depth when it has one).
    void ConfigureAttachment(engine::CommandBuffer& cmd, int divisor, engine::TargetFormat format,
                             int depthBits, engine::TargetFilter filter, engine::Color clear);
};
