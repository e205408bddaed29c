// Camera: a view of the scene — orthographic (OrthographicSize = half the view height in
// world units) or perspective, a normalised viewport, clear flags and colour, a culling
// mask of layers, a depth that orders cameras, and for a base camera a stack of overlay
// cameras drawn over it into the same target. Screen points are pixels from the
// bottom-left of the target.
//
//   auto* cam = go->AddComponent<engine::Camera>();
//   cam->orthographic = true; cam->orthographicSize = 1; cam->cullingMask = 1u << 5;
//   baseCamera->cameraStack.push_back(uiCamera);
//   engine::Camera::RenderAll();
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
enum class CameraRenderType { Base, Overlay };

class Camera : public Behaviour {
public:
    Camera();
    ~Camera() override;

    bool orthographic = false;
    float orthographicSize = 5;
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1}; // viewport in 0..1 of the target
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    uint32_t cullingMask = 0xffffffffu;
    float depth = 0;
    CameraRenderType renderType = CameraRenderType::Base;
    // Overlay cameras drawn after this base camera, in order, into its target.
    std::vector<Ref<Camera>> cameraStack;
    // nullptr: the device's back buffer.
    std::shared_ptr<RenderTexture> targetTexture;

    // Size of the target in pixels and the viewport inside it.
    int TargetWidth() const;
    int TargetHeight() const;
    Rect PixelRect() const;
    float Aspect() const;

    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // screen.z is the distance from the camera (ignored by orthographic cameras).
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;

    // Draws this camera and, for a base camera, its overlay stack.
    void Render();
    // Base cameras in depth order, each with its stack.
    static void RenderAll();
    // RenderAll, unless the picture would be the one it drew last time: the same base
    // cameras, none with overlays, nothing drawn by anyone else since, no redraw asked
    // for, and the frame check saying of each camera (its target and matrices set) that
    // it would draw what it drew. Returns whether it drew; a frame loop that presents
    // only what was drawn leaves the window its last picture and the GPU idle.
    static bool RenderIfChanged();
    // The next RenderIfChanged draws (the window was uncovered or resized, say).
    static void RequestRedraw();
    // Whether a camera would draw its last picture again; one check, set by the drawing
    // that can tell (the UI). Without one every frame is drawn.
    using FrameCheck = std::function<bool(Camera&)>;
    static void SetFrameCheck(FrameCheck check);
    // Enabled cameras in depth order.
    static std::vector<Camera*> AllCameras();

    // Extra drawing after a camera's renderers (the UI uses this): called with the camera
    // whose target and matrices are set.
    static int AddDrawHook(std::function<void(Camera&)> hook);
    static void RemoveDrawHook(int id);
    static size_t DrawHookCount();

    void Fields(FieldArchive& archive) override;

private:
    void RenderOne(bool isOverlay);
};

} // namespace engine
