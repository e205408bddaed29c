// Plain records shared by recording and execution: injection points, target formats
// and descriptors, target identifiers and handles, draw filters and sorting.
#pragma once

#include "engine/core/Math.h"
#include "engine/pipeline/NameId.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture;
class Material;

// Where in a camera's frame a pass runs. A pass at Before<X> runs before the
// renderer's own <X> step, at After<X> after it; equal points keep enqueue order.
enum class RenderPassEvent : int {
    BeforeRendering = 0,
    BeforeRenderingShadows = 50,
    AfterRenderingShadows = 100,
    BeforeRenderingPrePasses = 150,
    AfterRenderingPrePasses = 200,
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingSkybox = 350,
    AfterRenderingSkybox = 400,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    BeforeRenderingPostProcessing = 550,
    AfterRenderingPostProcessing = 600,
    AfterRendering = 1000,
};
std::string_view ToString(RenderPassEvent event);

enum class TargetFormat : uint8_t { Default, DefaultHDR, R8, RGB565, RGBA8, R11G11B10F, RGBA16F };
std::string_view ToString(TargetFormat format);

enum class TargetFilter : uint8_t { Point, Bilinear };
std::string_view ToString(TargetFilter filter);

// Size, colour format and depth bits of a render target.
struct TargetDescriptor {
    int width = 0;
    int height = 0;
    TargetFormat colorFormat = TargetFormat::Default;
    int depthBufferBits = 0;
    bool operator==(const TargetDescriptor&) const = default;
};

// What a command reads or draws into: the camera colour target, a temporary target
// by name id, or a texture asset.
struct RenderTargetIdentifier {
    enum class Kind : uint8_t { None, CameraTarget, Temporary, Texture };
    Kind kind = Kind::None;
    int nameId = 0;
    std::shared_ptr<Texture> texture = nullptr;

    static RenderTargetIdentifier Camera() { return {Kind::CameraTarget, 0, nullptr}; }
    static RenderTargetIdentifier Temporary(int nameId) { return {Kind::Temporary, nameId, nullptr}; }
    static RenderTargetIdentifier Temporary(std::string_view name) { return Temporary(NameId::Of(name)); }
    static RenderTargetIdentifier Of(std::shared_ptr<Texture> texture) {
        return {Kind::Texture, 0, std::move(texture)};
    }
    bool operator==(const RenderTargetIdentifier&) const = default;
};
std::string ToString(const RenderTargetIdentifier& target);

// A named target handle: Init(name) gives it the name's id; the camera target handle
// has id -1 and identifies the camera colour target.
struct RenderTargetHandle {
    int id = -1;

    void Init(std::string_view name) { id = NameId::Of(name); }
    RenderTargetIdentifier Identifier() const {
        return id == -1 ? RenderTargetIdentifier::Camera() : RenderTargetIdentifier::Temporary(id);
    }
    static RenderTargetHandle CameraTarget() { return {}; }
    bool operator==(const RenderTargetHandle&) const = default;
};

struct RenderQueueRange {
    int lowerBound = 0;
    int upperBound = 5000;
    static RenderQueueRange all() { return {0, 5000}; }
    static RenderQueueRange opaque() { return {0, 2500}; }
    static RenderQueueRange transparent() { return {2501, 5000}; }
    bool Contains(int queue) const { return queue >= lowerBound && queue <= upperBound; }
    bool operator==(const RenderQueueRange&) const = default;
};

// Which renderers a draw selects.
struct FilteringSettings {
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    uint32_t layerMask = 0xFFFFFFFFu;
    uint32_t renderingLayerMask = 0xFFFFFFFFu;
    bool excludeMotionVectorObjects = false;
    bool operator==(const FilteringSettings&) const = default;
};

enum class SortingCriteria : uint8_t {
    None,
    CommonOpaque,      // front to back
    CommonTransparent, // back to front
};

// How selected renderers are drawn: which of their shader passes (by tag), in which
// order, optionally with another material's pass instead of their own.
struct DrawingSettings {
    std::vector<int> shaderTagIds;
    SortingCriteria sorting = SortingCriteria::CommonOpaque;
    Material* overrideMaterial = nullptr;
    int overrideMaterialPassIndex = 0;
    bool operator==(const DrawingSettings&) const = default;
};

enum ClearFlag : uint8_t { ClearNone = 0, ClearColor = 1, ClearDepth = 2, ClearStencil = 4, ClearAll = 7 };

} // namespace engine
