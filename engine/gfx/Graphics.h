// Graphics: the immediate drawing calls everything above GL goes through — choose a
// target, clear it, draw a mesh with a material pass, blit a texture through a material
// pass, read a target back. Counts draw calls per frame for benchmarks and tests.
//
//   engine::Graphics::SetRenderTarget(rt.get());
//   engine::Graphics::Clear(true, true, engine::Color::Black());
//   engine::Graphics::SetViewProjection(view, proj);
//   engine::Graphics::DrawMesh(*mesh, model, *material, 0);
//   engine::Graphics::Blit(rt, nullptr, blurMaterial.get(), 1);
#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

class Material;
class Mesh;
class RenderTexture;
class Texture;
class Texture2D;
class ShaderProperties;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int blits = 0;
};

class Graphics {
public:
    // nullptr: the device's back buffer (the window, or the headless off-screen buffer).
    static void SetRenderTarget(RenderTexture* target);
    static RenderTexture* ActiveRenderTarget();
    // Size in pixels of the active target.
    static int TargetWidth();
    static int TargetHeight();
    // Pixel rectangle of the active target (x, y from the bottom-left).
    static void SetViewport(Rect pixels);
    static Rect Viewport();
    // Limits drawing to a pixel rectangle; nullopt turns it off.
    static void SetScissor(std::optional<Rect> pixels);
    static void Clear(bool color, bool depth, Color clearColor = Color::Clear(), float depthValue = 1.0f);

    static void SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection);
    static const Matrix4x4& ViewMatrix();
    static const Matrix4x4& ProjectionMatrix();

    // One draw call with the material's pass; extra overrides material and global values.
    // A pass that cannot compile draws with the error shader; false when nothing drew.
    static bool DrawMesh(Mesh& mesh, const Matrix4x4& objectToWorld, Material& material, int pass = 0,
                         const ShaderProperties* extra = nullptr);
    // Draws indices [firstIndex, firstIndex + count) only.
    static bool DrawMeshRange(Mesh& mesh, int firstIndex, int indexCount, const Matrix4x4& objectToWorld,
                              Material& material, int pass = 0, const ShaderProperties* extra = nullptr);
    // Full-target copy of source (as _MainTex) into dest (nullptr: back buffer) through the
    // material's pass, or a plain copy without a material.
    static void Blit(Texture* source, RenderTexture* dest, Material* material = nullptr, int pass = 0);
    // Copies the colour of a pixel rectangle (x, y from the bottom-left) from source to the
    // same place in dest, exactly (nullptr: the back buffer). Turns the scissor off; the
    // active target stays bound.
    static void CopyPixels(RenderTexture* source, RenderTexture* dest, Rect pixels);

    // Reads a framebuffer (top row first). fbo 0 is the window.
    static std::shared_ptr<Texture2D> ReadFramebuffer(unsigned fbo, int width, int height);
    // Reads a target (nullptr: the back buffer).
    static std::shared_ptr<Texture2D> ReadPixels(RenderTexture* target);
    // PNG of a target; false (logged with the path) when that fails.
    static bool SaveTargetPng(RenderTexture* target, const std::string& path);

    // Waits until the GPU has finished every command issued so far (benchmarks, read-backs).
    static void Finish();

    static const RenderStats& Stats();
    static void ResetStats();
    // Counts every clear, draw, blit and copy and is never reset: unchanged between two
    // points, nothing was drawn between them.
    static uint64_t WorkSerial();

    // Device bookkeeping.
    static void ResetState();
    static void ReleaseDeviceObjects();
    static void EndFrame();
};

} // namespace engine
