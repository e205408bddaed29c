/*
 * Plays a recorded CameraFrame back on the device. ExecuteCamera chooses the camera's target,
 * visits every command with a Run that carries the bound target, live temporaries and open samples
 * from one command to the next, then returns leftover temporaries, draws the overlay cameras and
 * presents. Camera targets, the texture pool and the timing samples live in the executor and
 * outlast a single camera. EndFrame is to be called once after the last camera of a frame.
 */
#include "engine/pipeline/GlFrameExecutor.h"

#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"

#include <chrono>
#include <set>

namespace engine {

namespace {

RenderTextureFormat ToFormat(TargetFormat f) {
    switch (f) {
    case TargetFormat::Default:
        return RenderTextureFormat::Default;
    case TargetFormat::DefaultHDR:
        return RenderTextureFormat::DefaultHDR;
    case TargetFormat::R8:
        return RenderTextureFormat::R8;
    case TargetFormat::RGB565:
        return RenderTextureFormat::RGB565;
    case TargetFormat::RGBA8:
        return RenderTextureFormat::RGBA8;
    case TargetFormat::R11G11B10F:
        return RenderTextureFormat::R11G11B10F;
    case TargetFormat::RGBA16F:
        return RenderTextureFormat::RGBA16F;
    }
    return RenderTextureFormat::Default;
}

// The device supports 0, 16, 24 and 32 bits; other requests take the next size up.
int ToDepthBits(int bits) {
    // 1 gives 16, 17 gives 24, 25 gives 32; zero and negative requests mean no depth buffer.
    if (bits <= 0)
        return 0;
    if (bits <= 16)
        return 16;
    return bits <= 24 ? 24 : 32;
}

} // namespace

// Sizes are raised to at least 1, so a chain that keeps halving, such as 1 / 2 = 0, still yields a
// valid texture.
RenderTextureDescriptor ToRenderTextureDescriptor(const TargetDescriptor& d, TargetFilter filter) {
    RenderTextureDescriptor out;
    out.width = std::max(d.width, 1);
    out.height = std::max(d.height, 1);
    out.colorFormat = ToFormat(d.colorFormat);
    out.depthBits = ToDepthBits(d.depthBufferBits);
    out.filter = filter == TargetFilter::Point ? FilterMode::Point : FilterMode::Bilinear;
    return out;
}

// State of one camera's execution.
struct GlFrameExecutor::Run {
    GlFrameExecutor& owner;
    const CameraFrame& frame;
    std::shared_ptr<RenderTexture> cameraTarget;
    // Keyed by name id. Each entry is on loan from the owner's pool and goes back through Release.
    std::map<int, std::shared_ptr<RenderTexture>> temporaries;
    // The target later clears and draws go to. Setting it does not touch the device; Bind does
    // that. It does not own the texture, so Release must move it off a texture that is being given
    // back.
    RenderTexture* current = nullptr;
    struct OpenScope {
        std::string name;
        std::chrono::steady_clock::time_point start;
    };
    std::vector<OpenScope> scopes;
    // Limits the error below to one per missing name and camera execution, however many commands
    // use that name.
    std::set<int> reportedMissing;

    std::shared_ptr<Texture> Resolve(const RenderTargetIdentifier& id) {
        switch (id.kind) {
        case RenderTargetIdentifier::Kind::None:
            return nullptr;
        case RenderTargetIdentifier::Kind::CameraTarget:
            return cameraTarget;
        case RenderTargetIdentifier::Kind::Texture:
            return id.texture;
        case RenderTargetIdentifier::Kind::Temporary: {
            auto it = temporaries.find(id.nameId);
            if (it != temporaries.end())
                return it->second;
            // insert reports true only the first time the id is added.
            if (reportedMissing.insert(id.nameId).second)
                Log::Error("temporary target " + NameId::NameOf(id.nameId) + " is not allocated (camera \"" +
                           frame.camera.name + "\")");
            return nullptr;
        }
        }
        return nullptr;
    }
    // Gives null for a texture that cannot be rendered to, as well as for an unresolved one. The
    // raw pointer stays valid after the temporary shared_ptr is gone because the camera target,
    // the temporaries map or the recorded command still holds the texture.
    RenderTexture* ResolveTarget(const RenderTargetIdentifier& id) {
        return dynamic_cast<RenderTexture*>(Resolve(id).get());
    }
    void Bind() {
        Graphics::SetRenderTarget(current);
        // The viewport is set along with the target because targets differ in size; a half-size
        // temporary would otherwise be drawn with the previous target's area.
        if (current)
            Graphics::SetViewport(
                {0, 0, static_cast<float>(current->Width()), static_cast<float>(current->Height())});
    }
    // Unknown names are ignored, so releasing twice does no harm.
    void Release(int nameId) {
        auto it = temporaries.find(nameId);
        if (it == temporaries.end())
            return;
        // Later draws fall back to the camera's target instead of a texture the pool may hand out
        // again.
        if (current == it->second.get())
            current = cameraTarget.get();
        owner.m_pool.Release(it->second);
        temporaries.erase(it);
    }

    void operator()(const cmd::GetTemporaryRT& c) {
        // Asking again for a live name replaces its texture. The old one goes back first, so its
        // entry is not overwritten while still on loan.
        Release(c.nameId);
        temporaries[c.nameId] =
            owner.m_pool.Acquire(ToRenderTextureDescriptor(c.descriptor, c.filter), NameId::NameOf(c.nameId));
    }
    void operator()(const cmd::ReleaseTemporaryRT& c) { Release(c.nameId); }
    void operator()(const cmd::Blit& c) {
        const std::shared_ptr<Texture> source = Resolve(c.source);
        RenderTexture* dest = ResolveTarget(c.dest);
        // A source of None is let through as null, for materials that read no source. A source
        // that was named but could not be found skips the copy, as does a destination that is not
        // a render texture.
        if (!dest || (!source && c.source.kind != RenderTargetIdentifier::Kind::None))
            return;
        // A copy leaves its destination bound, so the next copy starts from there
        // without a round trip through another framebuffer.
        current = dest;
        Graphics::SetRenderTarget(dest);
        if (!c.material) {
            Graphics::Blit(source.get(), dest);
            return;
        }
        if (c.pass >= 0) {
            Graphics::Blit(source.get(), dest, c.material, c.pass);
            return;
        }
        // Pass -1 with a three-pass material draws 0, 1 and 2. A count of zero still makes one
        // call, with pass 0.
        const int passes = std::max(c.material->PassCount(), 1);
        for (int p = 0; p < passes; ++p)
            Graphics::Blit(source.get(), dest, c.material, p);
    }
    void operator()(const cmd::SetGlobalTexture& c) {
        // A missing temporary is reported by Resolve and then set as null.
        Shader::SetGlobalTexture(NameId::NameOf(c.nameId), Resolve(c.value));
    }
    void operator()(const cmd::SetGlobalFloat& c) {
        Shader::SetGlobalFloat(NameId::NameOf(c.nameId), c.value);
    }
    void operator()(const cmd::SetGlobalInt& c) { Shader::SetGlobalInt(NameId::NameOf(c.nameId), c.value); }
    void operator()(const cmd::SetGlobalVector& c) {
        Shader::SetGlobalVector(NameId::NameOf(c.nameId), c.value);
    }
    void operator()(const cmd::SetGlobalFloatArray& c) {
        Shader::SetGlobalFloatArray(NameId::NameOf(c.nameId), c.values);
    }
    void operator()(const cmd::SetGlobalVectorArray& c) {
        Shader::SetGlobalVectorArray(NameId::NameOf(c.nameId), c.values);
    }
    // A separate depth attachment is not supported: targets draw with their own depth.
    void operator()(const cmd::SetRenderTarget& c) {
        // Only notes the target; the next clear or draw binds it. If the colour target cannot be
        // resolved, the current one stays in place.
        if (RenderTexture* target = ResolveTarget(c.color))
            current = target;
    }
    // Stencil is not part of the device's targets; its flag clears nothing.
    void operator()(const cmd::ClearRenderTarget& c) {
        Bind();
        Graphics::Clear((c.flags & ClearColor) != 0, (c.flags & ClearDepth) != 0, c.color, c.depth);
    }
    void operator()(const cmd::DrawRenderers& c) {
        if (!owner.renderers)
            return;
        std::vector<DrawCandidate> candidates;
        owner.renderers->Collect(frame.camera, candidates);
        // Selection skips candidates without a material and uses an override only when one is set,
        // so the material dereferenced below is not null.
        const std::vector<DrawItem> items = SelectDrawItems(candidates, c.drawing, c.filtering);
        if (items.empty())
            return;
        // Bound only once there is something to draw, so an empty selection causes no target
        // switch.
        Bind();
        for (const DrawItem& item : items)
            owner.renderers->Draw(frame.camera, candidates[item.candidate], *item.material, item.pass);
    }
    void operator()(const cmd::BeginSample& c) {
        scopes.push_back({c.name, std::chrono::steady_clock::now()});
    }
    void operator()(const cmd::EndSample& c) {
        // Scopes must close innermost first; an end whose name differs from the innermost open
        // scope is dropped and that scope stays open.
        if (scopes.empty() || scopes.back().name != c.name)
            return;
        const auto elapsed = std::chrono::steady_clock::now() - scopes.back().start;
        scopes.pop_back();
        // The size is read after the pop, so it is the nesting depth: 0 for an outermost scope, 1
        // for one inside it. The time is the processor's time between the two markers in
        // milliseconds, not the time the GPU needs.
        owner.m_samples.push_back({frame.camera.name, c.name, static_cast<int>(scopes.size()),
                                   std::chrono::duration<double, std::milli>(elapsed).count()});
    }
};

GlFrameExecutor::GlFrameExecutor() = default;
GlFrameExecutor::~GlFrameExecutor() = default;

// A fixed target overrides both the camera's own texture and the executor's; passing null removes
// the override.
void GlFrameExecutor::SetCameraTarget(const std::string& cameraName, std::shared_ptr<RenderTexture> target) {
    if (target)
        m_fixedTargets[cameraName] = std::move(target);
    else
        m_fixedTargets.erase(cameraName);
}

std::shared_ptr<RenderTexture> GlFrameExecutor::CameraTarget(const std::string& cameraName) const {
    if (auto it = m_fixedTargets.find(cameraName); it != m_fixedTargets.end())
        return it->second;
    if (auto it = m_ownTargets.find(cameraName); it != m_ownTargets.end())
        return it->second;
    return nullptr;
}

void GlFrameExecutor::ExecuteCamera(const CameraFrame& frame) {
    // Samples are cleared by the first camera of a new frame, not by EndFrame, so the last frame's
    // timings stay readable in between.
    if (!m_frameStarted) {
        m_samples.clear();
        m_frameStarted = true;
    }
    Run run{*this, frame, nullptr, {}, nullptr, {}, {}};
    bool ownTarget = false;
    if (auto it = m_fixedTargets.find(frame.camera.name); it != m_fixedTargets.end()) {
        run.cameraTarget = it->second;
    } else if (frame.camera.camera && frame.camera.camera->targetTexture) {
        run.cameraTarget = frame.camera.camera->targetTexture;
    } else {
        const RenderTextureDescriptor wanted =
            ToRenderTextureDescriptor(frame.camera.cameraTargetDescriptor, TargetFilter::Bilinear);
        auto& own = m_ownTargets[frame.camera.name];
        // Kept from frame to frame and rebuilt only when the wanted descriptor changes, such as
        // after a resize.
        if (!own || !(own->Descriptor() == wanted))
            own = std::make_shared<RenderTexture>(wanted, frame.camera.name + " colour");
        run.cameraTarget = own;
        ownTarget = true;
    }
    run.current = run.cameraTarget.get();

    RenderTexture* previous = Graphics::ActiveRenderTarget();
    for (const ExecutedList& list : frame.lists)
        for (const Command& command : list.commands)
            std::visit(run, command);
    // Lists that forgot a release still give their targets back with the frame.
    while (!run.temporaries.empty())
        run.Release(run.temporaries.begin()->first);
    DrawOverlays(frame, run.cameraTarget);
    // Only a target the executor made itself is copied to the screen; fixed targets and camera
    // textures are left for their owners to use. Overlays are drawn before this so that they are
    // part of the copy.
    if (ownTarget && presentToBackbuffer)
        Graphics::Blit(run.cameraTarget.get(), nullptr);
    Graphics::SetRenderTarget(previous);
}

void GlFrameExecutor::DrawOverlays(const CameraFrame& frame, const std::shared_ptr<RenderTexture>& target) {
    if (!frame.camera.camera)
        return;
    for (const Ref<Camera>& ref : frame.camera.camera->cameraStack) {
        Camera* overlay = ref.Get();
        // Skipping the base camera keeps a stack that lists it from drawing it again as its own
        // overlay.
        if (!overlay || overlay == frame.camera.camera || !overlay->IsActiveAndEnabled())
            continue;
        // Drawn by the device as it draws overlays: into the base camera's target, never
        // clearing its colour.
        const auto savedTarget = overlay->targetTexture;
        const auto savedClear = overlay->clearFlags;
        const auto savedType = overlay->renderType;
        overlay->targetTexture = target;
        if (savedClear == CameraClearFlags::SolidColor || savedClear == CameraClearFlags::Skybox)
            overlay->clearFlags = CameraClearFlags::Depth;
        overlay->renderType = CameraRenderType::Overlay;
        overlay->Render();
        overlay->targetTexture = savedTarget;
        overlay->clearFlags = savedClear;
        overlay->renderType = savedType;
    }
}

void GlFrameExecutor::EndFrame() {
    // Marks the frame's end for the pool; clearing the flag makes the next ExecuteCamera start a
    // fresh set of samples.
    m_pool.EndFrame();
    m_frameStarted = false;
}

} // namespace engine
