// CommandBuffer: GPU work recorded as plain data. Passes take one from the pool under
// their tag, record into it, hand it to the render context and give it back:
//
//   engine::CommandBuffer* cmd = engine::CommandBufferPool::Get("TempRenderPass");
//   cmd->GetTemporaryRT(id, width, height, 0, engine::TargetFilter::Bilinear);
//   cmd->Blit(engine::RenderTargetIdentifier::Camera(), engine::RenderTargetIdentifier::Temporary(id));
//   context.ExecuteCommandBuffer(*cmd);
//   engine::CommandBufferPool::Release(cmd);
//
// Nothing touches the GPU while recording; tests read Commands() directly.
#pragma once

#include "engine/pipeline/RenderTypes.h"

#include <string>
#include <variant>
#include <vector>

namespace engine {

namespace cmd {
struct GetTemporaryRT {
    int nameId;
    TargetDescriptor descriptor;
    TargetFilter filter;
    bool operator==(const GetTemporaryRT&) const = default;
};
struct ReleaseTemporaryRT {
    int nameId;
    bool operator==(const ReleaseTemporaryRT&) const = default;
};
// Full-screen copy; with a material, source is its "_MainTex" and pass -1 draws every
// pass of the material in order.
struct Blit {
    RenderTargetIdentifier source;
    RenderTargetIdentifier dest;
    Material* material = nullptr;
    int pass = -1;
    bool operator==(const Blit&) const = default;
};
struct SetGlobalTexture {
    int nameId;
    RenderTargetIdentifier value;
    bool operator==(const SetGlobalTexture&) const = default;
};
struct SetGlobalFloat {
    int nameId;
    float value;
    bool operator==(const SetGlobalFloat&) const = default;
};
struct SetGlobalInt {
    int nameId;
    int value;
    bool operator==(const SetGlobalInt&) const = default;
};
struct SetGlobalVector {
    int nameId;
    Vector4 value;
    bool operator==(const SetGlobalVector&) const = default;
};
struct SetGlobalFloatArray {
    int nameId;
    std::vector<float> values;
    bool operator==(const SetGlobalFloatArray&) const = default;
};
struct SetGlobalVectorArray {
    int nameId;
    std::vector<Vector4> values;
    bool operator==(const SetGlobalVectorArray&) const = default;
};
// The depth attachment None means the colour target's own depth buffer.
struct SetRenderTarget {
    RenderTargetIdentifier color;
    RenderTargetIdentifier depth;
    bool operator==(const SetRenderTarget&) const = default;
};
struct ClearRenderTarget {
    uint8_t flags;
    Color color;
    float depth = 1;
    bool operator==(const ClearRenderTarget&) const = default;
};
struct DrawRenderers {
    DrawingSettings drawing;
    FilteringSettings filtering;
    bool operator==(const DrawRenderers&) const = default;
};
struct BeginSample {
    std::string name;
    bool operator==(const BeginSample&) const = default;
};
struct EndSample {
    std::string name;
    bool operator==(const EndSample&) const = default;
};
} // namespace cmd

using Command = std::variant<cmd::GetTemporaryRT, cmd::ReleaseTemporaryRT, cmd::Blit, cmd::SetGlobalTexture,
                             cmd::SetGlobalFloat, cmd::SetGlobalInt, cmd::SetGlobalVector,
                             cmd::SetGlobalFloatArray, cmd::SetGlobalVectorArray, cmd::SetRenderTarget,
                             cmd::ClearRenderTarget, cmd::DrawRenderers, cmd::BeginSample, cmd::EndSample>;

// One line of text per command, as the frame dump prints it.
std::string ToString(const Command& command);

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : name(std::move(name)) {}

    void GetTemporaryRT(int nameId, const TargetDescriptor& descriptor,
                        TargetFilter filter = TargetFilter::Point);
    void GetTemporaryRT(int nameId, int width, int height, int depthBuffer = 0,
                        TargetFilter filter = TargetFilter::Point,
                        TargetFormat format = TargetFormat::Default);
    void ReleaseTemporaryRT(int nameId);

    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest);
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest, Material* material, int pass = -1);

    void SetGlobalTexture(int nameId, RenderTargetIdentifier value);
    void SetGlobalTexture(std::string_view name, RenderTargetIdentifier value) {
        SetGlobalTexture(NameId::Of(name), value);
    }
    void SetGlobalFloat(std::string_view name, float value);
    void SetGlobalInt(std::string_view name, int value);
    void SetGlobalVector(std::string_view name, Vector4 value);
    void SetGlobalColor(std::string_view name, Color value) {
        SetGlobalVector(name, {value.r, value.g, value.b, value.a});
    }
    void SetGlobalFloatArray(std::string_view name, std::vector<float> values);
    void SetGlobalVectorArray(std::string_view name, std::vector<Vector4> values);

    void SetRenderTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth = {});
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color color, float depth = 1);
    void ClearRenderTarget(uint8_t flags, Color color, float depth = 1);

    void DrawRenderers(const DrawingSettings& drawing, const FilteringSettings& filtering);

    void BeginSample(std::string name);
    void EndSample(std::string name);

    void Clear() { m_commands.clear(); }
    const std::vector<Command>& Commands() const { return m_commands; }

    // The pool tag; shown in the frame dump.
    std::string name;

private:
    std::vector<Command> m_commands;
};

// Records a profiling scope for as long as it lives.
class ProfilingScope {
public:
    ProfilingScope(CommandBuffer* cmd, std::string name);
    ~ProfilingScope();
    ProfilingScope(const ProfilingScope&) = delete;
    ProfilingScope& operator=(const ProfilingScope&) = delete;

private:
    CommandBuffer* m_cmd;
    std::string m_name;
};

// Pooled command lists: Get takes a cleared list named by the tag, Release gives it back.
class CommandBufferPool {
public:
    static CommandBuffer* Get(std::string tag = {});
    static void Release(CommandBuffer* cmd);
    // Lists handed out and not given back (tests check that passes return theirs).
    static int InUse();
};

} // namespace engine
