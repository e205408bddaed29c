/*
 * Turns camera settings into matrices and viewport, converts points between world, viewport and
 * screen, and draws the scene. Each camera enters a shared registry when constructed and leaves it
 * when destroyed; drawing takes the enabled base cameras from there in depth order. A base camera
 * clears, draws the renderers its mask lets through, runs the draw hooks, and then does the same
 * for its overlays within its own target. RenderIfChanged sits in front of this and skips the
 * frame when the recorded state and the frame check agree that the picture would be the same.
 */
#include "engine/gfx/Camera.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Renderer.h"

#include <algorithm>

namespace engine {
namespace {

// A function-local static is built on first use, so a camera constructed during static
// initialisation still finds a ready list. The pointers do not own the cameras.
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> all;
    return all;
}

struct Hook {
    int id;
    std::function<void(Camera&)> fn;
};
std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}
int g_nextHook = 1;

} // namespace

Camera::Camera() {
    Registry().push_back(this);
}

// Without this the registry would keep a dangling pointer that AllCameras would follow.
Camera::~Camera() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// The target texture decides first, then the current device, then Screen, so conversions also work
// with no device. TargetHeight must keep the same order or the aspect would mix two sources.
int Camera::TargetWidth() const {
    if (targetTexture)
        return targetTexture->Width();
    if (GfxDevice* d = GfxDevice::Current())
        return d->Width();
    return Screen::Width();
}

int Camera::TargetHeight() const {
    if (targetTexture)
        return targetTexture->Height();
    if (GfxDevice* d = GfxDevice::Current())
        return d->Height();
    return Screen::Height();
}

Rect Camera::PixelRect() const {
    const float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::Aspect() const {
    const Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    // The camera looks along its +z; GL clip space looks along -z.
    Matrix4x4 flip;
    flip.At(2, 2) = -1;
    const Transform* t = transform();
    // Scale is left out on purpose of the matrix: a scaled camera or parent moves the view but
    // does not stretch it.
    const Matrix4x4 world = t ? Matrix4x4::TRS(t->Position(), t->Rotation(), Vector3::One()) : Matrix4x4{};
    return flip * world.Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    // With orthographicSize 5 and aspect 2 the view spans -10 to 10 across and -5 to 5 up.
    if (orthographic)
        return Matrix4x4::Ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                                orthographicSize, nearClipPlane, farClipPlane);
    return Matrix4x4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector4 clip = ProjectionMatrix() * (WorldToCameraMatrix() * Vector4{world.x, world.y, world.z, 1});
    // Keeps the division defined for points in the camera's own plane, where w is about 0 in
    // perspective.
    const float w = std::fabs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    const Vector3 view = WorldToCameraMatrix().MultiplyPoint(world);
    // Clip range -1..1 becomes 0..1, so the centre is 0.5. View z is negative ahead of the camera;
    // negating it gives a positive distance.
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const Rect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

// Inverts WorldToViewportPoint by building the view-space point directly. In perspective the half
// height grows with distance: 60 degrees at z = 10 gives tan(30°) * 10, about 5.77, so vp.y = 1
// lies 5.77 above the axis. In orthographic mode z only shifts the point along the view axis.
Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    const float ndcX = vp.x * 2 - 1, ndcY = vp.y * 2 - 1;
    const Matrix4x4 invView = WorldToCameraMatrix().Inverse();
    if (orthographic) {
        const float aspect = Aspect();
        const Vector3 view{ndcX * orthographicSize * aspect, ndcY * orthographicSize, -vp.z};
        return invView.MultiplyPoint(view);
    }
    const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    const Vector3 view{ndcX * tanHalf * Aspect() * vp.z, ndcY * tanHalf * vp.z, -vp.z};
    return invView.MultiplyPoint(view);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect r = PixelRect();
    const float vx = r.width > 0 ? (screen.x - r.x) / r.width : 0;
    const float vy = r.height > 0 ? (screen.y - r.y) / r.height : 0;
    return ViewportToWorldPoint({vx, vy, screen.z});
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Registry())
        if (c->IsActiveAndEnabled())
            out.push_back(c);
    // Stable, so cameras of equal depth keep the order in which they were constructed.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::AddDrawHook(std::function<void(Camera&)> hook) {
    const int id = g_nextHook++;
    Hooks().push_back({id, std::move(hook)});
    return id;
}

size_t Camera::DrawHookCount() {
    return Hooks().size();
}

void Camera::RemoveDrawHook(int id) {
    std::erase_if(Hooks(), [id](const Hook& h) { return h.id == id; });
}

// Overlay cameras are passed over here; they are drawn only through a base camera's stack.
void Camera::RenderAll() {
    for (Camera* c : AllCameras())
        if (c->renderType == CameraRenderType::Base)
            c->Render();
}

namespace {

struct RedrawState {
    Camera::FrameCheck check;
    bool requested = true;
    std::vector<int> cameras; // the base cameras of the last frame drawn, in order
    uint64_t workAfter = 0;   // Graphics::WorkSerial() when it was drawn
};

RedrawState& Redraw() {
    static RedrawState r;
    return r;
}

} // namespace

void Camera::SetFrameCheck(FrameCheck check) {
    Redraw().check = std::move(check);
    // The last picture was not judged by this check, so one frame is drawn before it is relied on.
    Redraw().requested = true;
}

void Camera::RequestRedraw() {
    Redraw().requested = true;
}

bool Camera::RenderIfChanged() {
    RedrawState& r = Redraw();
    std::vector<Camera*> bases;
    std::vector<int> ids;
    for (Camera* c : AllCameras())
        if (c->renderType == CameraRenderType::Base) {
            bases.push_back(c);
            ids.push_back(c->GetInstanceID());
        }
    // The cheap tests come first. With no check set this is false and every frame is drawn.
    bool same = !r.requested && r.check && ids == r.cameras && Graphics::WorkSerial() == r.workAfter;
    for (Camera* c : bases) {
        if (!same)
            break;
        // An active overlay forces a draw, because the check below is asked about base cameras
        // only.
        for (auto& ref : c->cameraStack)
            if (Camera* overlay = ref.Get(); overlay && overlay != c && overlay->IsActiveAndEnabled())
                same = false;
        if (!same)
            break;
        // The check gets the same target, viewport and matrices a draw hook would see, so it can
        // compare like with like.
        Graphics::SetRenderTarget(c->targetTexture.get());
        Graphics::SetViewport(c->PixelRect());
        Graphics::SetViewProjection(c->WorldToCameraMatrix(), c->ProjectionMatrix());
        same = r.check(*c);
    }
    if (same)
        return false;
    RenderAll();
    r.requested = false;
    r.cameras = std::move(ids);
    // Read after drawing, so that this frame's own work is not taken for someone else's next time.
    r.workAfter = Graphics::WorkSerial();
    return true;
}

void Camera::Render() {
    RenderOne(false);
    if (renderType != CameraRenderType::Base)
        return;
    for (auto& ref : cameraStack) {
        Camera* overlay = ref.Get();
        if (!overlay || overlay == this || !overlay->IsActiveAndEnabled())
            continue;
        // Overlays draw into the base camera's target.
        const auto savedTarget = overlay->targetTexture;
        // TargetWidth and TargetHeight follow this member, so the swap also gives the overlay the
        // viewport and aspect of the base target. It is put back afterwards.
        overlay->targetTexture = targetTexture;
        overlay->RenderOne(true);
        overlay->targetTexture = savedTarget;
    }
}

void Camera::RenderOne(bool isOverlay) {
    Graphics::SetRenderTarget(targetTexture.get());
    const Rect px = PixelRect();
    Graphics::SetViewport(px);
    // An overlay never clears colour, which would wipe the base picture, but it does clear depth
    // unless its flags say Nothing, so that earlier geometry cannot hide it.
    const bool clearColor =
        !isOverlay && (clearFlags == CameraClearFlags::SolidColor || clearFlags == CameraClearFlags::Skybox);
    const bool clearDepth = clearFlags != CameraClearFlags::Nothing;
    // A GL clear ignores the viewport; the scissor confines it to this camera's rectangle.
    Graphics::SetScissor(px);
    Graphics::Clear(clearColor, clearDepth, backgroundColor);
    Graphics::SetScissor(std::nullopt);
    Graphics::SetViewProjection(WorldToCameraMatrix(), ProjectionMatrix());

    struct Item {
        Renderer* r;
        int queue;
        float dist;
    };
    std::vector<Item> items;
    const Vector3 camPos = transform() ? transform()->Position() : Vector3{};
    for (Renderer* r : Renderer::All()) {
        if (!r->IsActiveAndEnabled() || !(cullingMask & r->gameObject()->LayerMask()))
            continue;
        const int queue = r->GetMaterial() ? r->GetMaterial()->RenderQueue() : 3000;
        items.push_back({r, queue, (r->BoundsCenter() - camPos).SqrMagnitude()});
    }
    // Queues below 2500 come first, by queue and then nearest first, so hidden pixels can fail the
    // depth test early. From 2500 up, sorting layer, order and queue decide, then farthest first,
    // as blending needs. Squared distances order the same as real ones.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        const bool ta = a.queue >= 2500, tb = b.queue >= 2500;
        if (ta != tb)
            return !ta;
        if (!ta) {
            if (a.queue != b.queue)
                return a.queue < b.queue;
            return a.dist < b.dist;
        }
        if (a.r->sortingLayer != b.r->sortingLayer)
            return a.r->sortingLayer < b.r->sortingLayer;
        if (a.r->sortingOrder != b.r->sortingOrder)
            return a.r->sortingOrder < b.r->sortingOrder;
        if (a.queue != b.queue)
            return a.queue < b.queue;
        return a.dist > b.dist;
    });
    for (const Item& it : items)
        it.r->Draw();
    // Iterates over a copy, so a hook may add or remove hooks while it runs; the change takes
    // effect with the next camera drawn.
    const std::vector<Hook> hooks = Hooks();
    for (const Hook& h : hooks)
        h.fn(*this);
}

void Camera::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("orthographic", orthographic);
    a.Field("orthographicSize", orthographicSize);
    a.Field("fieldOfView", fieldOfView);
    a.Field("nearClipPlane", nearClipPlane);
    a.Field("farClipPlane", farClipPlane);
    a.Field("rect", rect);
    a.Field("clearFlags", clearFlags);
    a.Field("backgroundColor", backgroundColor);
    // The mask travels as a signed int: 0xffffffff is stored as -1 and converts back to the same
    // bits.
    int mask = static_cast<int>(cullingMask);
    a.Field("cullingMask", mask);
    cullingMask = static_cast<uint32_t>(mask);
    a.Field("depth", depth);
    a.Field("renderType", renderType);
    std::vector<Ref<Camera>> stack = cameraStack;
    a.References("cameraStack", stack);
    cameraStack = stack;
}

} // namespace engine
