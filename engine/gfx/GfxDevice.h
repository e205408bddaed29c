// GfxDevice: the GL ES 3.0 context everything draws with — either an SDL2 window with a
// GLES 3 context, or (headless, CI, no display) EGL surfaceless with an off-screen
// back buffer. One device is current per thread; textures and shaders made before it
// exists upload themselves when first drawn.
//
//   auto device = engine::GfxDevice::Create({.mode = engine::DeviceMode::Headless,
//                                            .width = 720, .height = 1280});
//   ... draw ...; device->SaveBackbufferPng("frame.png"); device->Present();
#pragma once

#include "engine/gfx/InputEvent.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

struct SDL_Window;

namespace engine {

class RenderTexture;
class Texture2D;

class GfxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Auto: a window when a display is reachable, headless otherwise.
enum class DeviceMode { Auto, Headless, Window };

struct DeviceOptions {
    DeviceMode mode = DeviceMode::Auto;
    int width = 720;
    int height = 1280;
    std::string title = "Kestrel";
    bool vsync = true;
    bool resizable = true;
    // The window's SDL clipboard becomes the engine clipboard.
    bool installClipboard = true;
};

class GfxDevice {
public:
    // GfxError with EGL's or SDL's reason when no context can be made.
    static std::unique_ptr<GfxDevice> Create(const DeviceOptions& options = {});
    // True when SDL can open a window (a display is set and reachable).
    static bool DisplayAvailable();
    static GfxDevice* Current();

    ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    bool IsHeadless() const;
    int Width() const;
    int Height() const;
    // Headless: resizes the off-screen back buffer. Window: resizes the window.
    void Resize(int width, int height);
    void MakeCurrent();

    // The off-screen back buffer (headless), or nullptr: the window's default framebuffer.
    RenderTexture* BackbufferTarget() const;
    // Window: swaps buffers. Headless: finishes the frame's GL work. Either only when
    // something was drawn since the last Present: otherwise the window keeps its picture.
    void Present();
    // Window: delivers the pending input; returns false once the window was asked to close.
    bool PollEvents(const std::function<void(const InputEvent&)>& handler);
    // The window stays: a close it was asked for was refused (unsaved work, say).
    void CancelQuit();
    // Where text is being typed, in drawable pixels from the bottom-left: the input method
    // of the window with the keyboard (or the current GL window) places its candidate
    // window next to it. Nothing without a window.
    static void SetTextInputArea(float x, float y, float width, float height);
    // Reads what the back buffer shows (top row first).
    std::shared_ptr<Texture2D> ReadBackbuffer();
    // Writes the back buffer as PNG; false (logged with the path) when that fails.
    bool SaveBackbufferPng(const std::string& path);

    const std::string& RendererName() const;
    // The window (for the window-system calls of window suites, such as its X11 id),
    // nullptr when headless.
    SDL_Window* Window() const;

private:
    GfxDevice();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
