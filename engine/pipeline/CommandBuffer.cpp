/*
 * Records rendering work as variant values, recycles the buffers that hold them and renders
 * commands as text. Each recording method appends one command to m_commands, so the order of calls
 * is the order of execution. Names given as strings become ids while recording, and the text forms
 * turn ids back into names. The pool keeps idle buffers and a count of those lent out, shared by
 * the whole process; a buffer is emptied when it comes back, not when it is taken.
 */
#include "engine/pipeline/CommandBuffer.h"

#include <fmt/format.h>

#include <memory>

namespace engine {

void CommandBuffer::GetTemporaryRT(int nameId, const TargetDescriptor& descriptor, TargetFilter filter) {
    m_commands.emplace_back(cmd::GetTemporaryRT{nameId, descriptor, filter});
}

void CommandBuffer::GetTemporaryRT(int nameId, int width, int height, int depthBuffer, TargetFilter filter,
                                   TargetFormat format) {
    // The descriptor takes format before depth bits, the reverse of this method's parameters.
    GetTemporaryRT(nameId, TargetDescriptor{width, height, format, depthBuffer}, filter);
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) {
    m_commands.emplace_back(cmd::ReleaseTemporaryRT{nameId});
}

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest) {
    // A null material marks a plain copy; the pass value then has no effect.
    m_commands.emplace_back(cmd::Blit{source, dest, nullptr, -1});
}

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest, Material* material,
                         int pass) {
    // Only the material's address is stored, so the material must stay alive until the recorded
    // command has been executed.
    m_commands.emplace_back(cmd::Blit{source, dest, material, pass});
}

void CommandBuffer::SetGlobalTexture(int nameId, RenderTargetIdentifier value) {
    m_commands.emplace_back(cmd::SetGlobalTexture{nameId, value});
}

void CommandBuffer::SetGlobalFloat(std::string_view name, float value) {
    m_commands.emplace_back(cmd::SetGlobalFloat{NameId::Of(name), value});
}

void CommandBuffer::SetGlobalInt(std::string_view name, int value) {
    m_commands.emplace_back(cmd::SetGlobalInt{NameId::Of(name), value});
}

void CommandBuffer::SetGlobalVector(std::string_view name, Vector4 value) {
    m_commands.emplace_back(cmd::SetGlobalVector{NameId::Of(name), value});
}

void CommandBuffer::SetGlobalFloatArray(std::string_view name, std::vector<float> values) {
    // Taken by value and moved, so the command owns its numbers and the caller may reuse its own
    // array at once.
    m_commands.emplace_back(cmd::SetGlobalFloatArray{NameId::Of(name), std::move(values)});
}

void CommandBuffer::SetGlobalVectorArray(std::string_view name, std::vector<Vector4> values) {
    m_commands.emplace_back(cmd::SetGlobalVectorArray{NameId::Of(name), std::move(values)});
}

void CommandBuffer::SetRenderTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth) {
    m_commands.emplace_back(cmd::SetRenderTarget{color, depth});
}

// Builds the flag form from two switches: (true, false) yields ClearDepth alone, (false, false)
// yields 0. Stencil can only be asked for through the flags overload.
void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color color, float depth) {
    const uint8_t flags = (clearDepth ? ClearDepth : 0) | (clearColor ? ClearColor : 0);
    ClearRenderTarget(flags, color, depth);
}

void CommandBuffer::ClearRenderTarget(uint8_t flags, Color color, float depth) {
    m_commands.emplace_back(cmd::ClearRenderTarget{flags, color, depth});
}

void CommandBuffer::DrawRenderers(const DrawingSettings& drawing, const FilteringSettings& filtering) {
    // Both settings are stored by value, so changing them after the call leaves the recorded draw
    // as it was. An override material inside them is still only a pointer.
    m_commands.emplace_back(cmd::DrawRenderers{drawing, filtering});
}

void CommandBuffer::BeginSample(std::string sample) {
    m_commands.emplace_back(cmd::BeginSample{std::move(sample)});
}

void CommandBuffer::EndSample(std::string sample) {
    m_commands.emplace_back(cmd::EndSample{std::move(sample)});
}

// A null buffer is accepted and records nothing. The end marker is written by the destructor, so
// the scope must close before the buffer is executed, or that list lacks its EndSample. It must
// also close before the buffer returns to the pool: Get does not clear, so a late marker would
// turn up in the next user's list.
ProfilingScope::ProfilingScope(CommandBuffer* cmd, std::string name) : m_cmd(cmd), m_name(std::move(name)) {
    if (m_cmd)
        m_cmd->BeginSample(m_name);
}

ProfilingScope::~ProfilingScope() {
    if (m_cmd)
        m_cmd->EndSample(m_name);
}

namespace {
// Owns the idle buffers only; a buffer that is handed out belongs to its borrower until Release.
struct Pool {
    std::vector<std::unique_ptr<CommandBuffer>> free;
    int inUse = 0;
};
// Built on first use, which keeps it independent of the order in which other statics are
// initialised. Nothing locks the list or the count, so calls must not overlap between threads.
Pool& GetPool() {
    static Pool pool;
    return pool;
}
} // namespace

CommandBuffer* CommandBufferPool::Get(std::string tag) {
    Pool& pool = GetPool();
    ++pool.inUse;
    if (pool.free.empty())
        return new CommandBuffer(std::move(tag));
    // Ownership is taken out of the unique_ptr first; popping the entry while it still held the
    // buffer would delete it. The last buffer returned is the first reused.
    CommandBuffer* cmd = pool.free.back().release();
    pool.free.pop_back();
    cmd->name = std::move(tag);
    return cmd;
}

// Takes ownership back, so a buffer must be returned exactly once for each Get and not used
// afterwards. Null is ignored and leaves the count alone.
void CommandBufferPool::Release(CommandBuffer* cmd) {
    if (!cmd)
        return;
    Pool& pool = GetPool();
    --pool.inUse;
    // Get relies on this to hand out an empty list, since it only changes the name. Clearing a
    // vector keeps its capacity, so a reused buffer can record without growing again.
    cmd->Clear();
    pool.free.emplace_back(cmd);
}

// Two calls to Get and one Release give 1; the count returns to 0 once every borrower has given
// its buffer back.
int CommandBufferPool::InUse() {
    return GetPool().inUse;
}

// Text forms ------------------------------------------------------------------

std::string_view ToString(RenderPassEvent event) {
    switch (event) {
    case RenderPassEvent::BeforeRendering:
        return "BeforeRendering";
    case RenderPassEvent::BeforeRenderingShadows:
        return "BeforeRenderingShadows";
    case RenderPassEvent::AfterRenderingShadows:
        return "AfterRenderingShadows";
    case RenderPassEvent::BeforeRenderingPrePasses:
        return "BeforeRenderingPrePasses";
    case RenderPassEvent::AfterRenderingPrePasses:
        return "AfterRenderingPrePasses";
    case RenderPassEvent::BeforeRenderingOpaques:
        return "BeforeRenderingOpaques";
    case RenderPassEvent::AfterRenderingOpaques:
        return "AfterRenderingOpaques";
    case RenderPassEvent::BeforeRenderingSkybox:
        return "BeforeRenderingSkybox";
    case RenderPassEvent::AfterRenderingSkybox:
        return "AfterRenderingSkybox";
    case RenderPassEvent::BeforeRenderingTransparents:
        return "BeforeRenderingTransparents";
    case RenderPassEvent::AfterRenderingTransparents:
        return "AfterRenderingTransparents";
    case RenderPassEvent::BeforeRenderingPostProcessing:
        return "BeforeRenderingPostProcessing";
    case RenderPassEvent::AfterRenderingPostProcessing:
        return "AfterRenderingPostProcessing";
    case RenderPassEvent::AfterRendering:
        return "AfterRendering";
    }
    // Events may be offset from a named point by casting, and only exact matches have a name: one
    // past BeforeRenderingOpaques prints as Custom unless that value is itself named.
    return "Custom";
}

std::string_view ToString(TargetFormat format) {
    switch (format) {
    case TargetFormat::Default:
        return "Default";
    case TargetFormat::DefaultHDR:
        return "DefaultHDR";
    case TargetFormat::R8:
        return "R8";
    case TargetFormat::RGB565:
        return "RGB565";
    case TargetFormat::RGBA8:
        return "RGBA8";
    case TargetFormat::R11G11B10F:
        return "R11G11B10F";
    case TargetFormat::RGBA16F:
        return "RGBA16F";
    }
    return "?";
}

std::string_view ToString(TargetFilter filter) {
    return filter == TargetFilter::Point ? "point" : "bilinear";
}

std::string ToString(const RenderTargetIdentifier& target) {
    switch (target.kind) {
    case RenderTargetIdentifier::Kind::None:
        return "none";
    case RenderTargetIdentifier::Kind::CameraTarget:
        return "camera";
    case RenderTargetIdentifier::Kind::Temporary:
        // Temporaries print under their own name, while all plain textures share one word, so two
        // blits from different textures can read the same.
        return NameId::NameOf(target.nameId);
    case RenderTargetIdentifier::Kind::Texture:
        return "texture";
    }
    return "?";
}

namespace {

// Each word brings its own leading space, because the caller appends the result straight after the
// command name. Colour and depth together give " color depth"; no flags give " nothing".
std::string ClearText(uint8_t flags) {
    std::string out;
    if (flags & ClearColor)
        out += " color";
    if (flags & ClearDepth)
        out += " depth";
    if (flags & ClearStencil)
        out += " stencil";
    return out.empty() ? " nothing" : out;
}

std::string SortingText(SortingCriteria s) {
    switch (s) {
    case SortingCriteria::None:
        return "none";
    case SortingCriteria::CommonOpaque:
        return "opaque";
    case SortingCriteria::CommonTransparent:
        return "transparent";
    }
    return "?";
}

// Visitor with one overload for each alternative of Command; std::visit does not compile if an
// alternative has none, so a new command type needs its line here.
struct Printer {
    std::string operator()(const cmd::GetTemporaryRT& c) const {
        return fmt::format("GetTemporaryRT {} {}x{} {} depth {} {}", NameId::NameOf(c.nameId),
                           c.descriptor.width, c.descriptor.height, ToString(c.descriptor.colorFormat),
                           c.descriptor.depthBufferBits, ToString(c.filter));
    }
    std::string operator()(const cmd::ReleaseTemporaryRT& c) const {
        return "ReleaseTemporaryRT " + NameId::NameOf(c.nameId);
    }
    std::string operator()(const cmd::Blit& c) const {
        std::string out = fmt::format("Blit {} -> {}", ToString(c.source), ToString(c.dest));
        // A negative pass stands for all passes, so it is spelled out instead of printed as a
        // number.
        if (c.material)
            out += c.pass < 0 ? " material all passes" : fmt::format(" material pass {}", c.pass);
        return out;
    }
    std::string operator()(const cmd::SetGlobalTexture& c) const {
        return fmt::format("SetGlobalTexture {} = {}", NameId::NameOf(c.nameId), ToString(c.value));
    }
    std::string operator()(const cmd::SetGlobalFloat& c) const {
        return fmt::format("SetGlobalFloat {} = {}", NameId::NameOf(c.nameId), c.value);
    }
    std::string operator()(const cmd::SetGlobalInt& c) const {
        return fmt::format("SetGlobalInt {} = {}", NameId::NameOf(c.nameId), c.value);
    }
    std::string operator()(const cmd::SetGlobalVector& c) const {
        return fmt::format("SetGlobalVector {} = ({}, {}, {}, {})", NameId::NameOf(c.nameId), c.value.x,
                           c.value.y, c.value.z, c.value.w);
    }
    std::string operator()(const cmd::SetGlobalFloatArray& c) const {
        // Prints the element count, not the values: nine weights show as [9].
        return fmt::format("SetGlobalFloatArray {} [{}]", NameId::NameOf(c.nameId), c.values.size());
    }
    std::string operator()(const cmd::SetGlobalVectorArray& c) const {
        return fmt::format("SetGlobalVectorArray {} [{}]", NameId::NameOf(c.nameId), c.values.size());
    }
    std::string operator()(const cmd::SetRenderTarget& c) const {
        std::string out = "SetRenderTarget " + ToString(c.color);
        // Left out for None, where the colour target's own depth is used.
        if (c.depth.kind != RenderTargetIdentifier::Kind::None)
            out += " depth " + ToString(c.depth);
        return out;
    }
    std::string operator()(const cmd::ClearRenderTarget& c) const {
        // The depth value is not printed, so clears that differ only in depth give the same text.
        return fmt::format("ClearRenderTarget{} ({}, {}, {}, {})", ClearText(c.flags), c.color.r, c.color.g,
                           c.color.b, c.color.a);
    }
    std::string operator()(const cmd::DrawRenderers& c) const {
        std::string tags;
        // The separator goes before each tag but the first, which leaves no trailing comma.
        for (int id : c.drawing.shaderTagIds)
            tags += (tags.empty() ? "" : ", ") + NameId::NameOf(id);
        // Masks print as eight hex digits: layer 5 alone is 0x00000020, all layers 0xFFFFFFFF.
        std::string out = fmt::format(
            "DrawRenderers queue {}..{} layers 0x{:08X} rendering layers 0x{:08X} tags "
            "[{}] sort {}",
            c.filtering.renderQueueRange.lowerBound, c.filtering.renderQueueRange.upperBound,
            c.filtering.layerMask, c.filtering.renderingLayerMask, tags, SortingText(c.drawing.sorting));
        if (c.drawing.overrideMaterial)
            out += fmt::format(" override pass {}", c.drawing.overrideMaterialPassIndex);
        return out;
    }
    std::string operator()(const cmd::BeginSample& c) const { return "BeginSample " + c.name; }
    std::string operator()(const cmd::EndSample& c) const { return "EndSample " + c.name; }
};

} // namespace

std::string ToString(const Command& command) {
    return std::visit(Printer{}, command);
}

} // namespace engine
