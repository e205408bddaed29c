/*
 * Creates and owns the GL ES 3 context, either in an SDL window or headless on EGL without any
 * surface, and presents frames, pumps events and reads the picture back. A headless device draws
 * into a RenderTexture that stands in for the missing back buffer. Creation first makes a context
 * current, then records its id and the current device, and only then makes GL objects; destruction
 * runs the other way round. Sizes are in drawable pixels and are passed on to Screen whenever they
 * change. A frame loop calls PollEvents, draws, and then Present.
 */
#include "engine/gfx/GfxDevice.h"

#include "engine/core/Clipboard.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GLContext.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/SdlInput.h"
#include "engine/gfx/Texture2D.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <cstdlib>

namespace engine {
namespace {

// Does not own the device; whoever holds the pointer returned by Create does. MakeCurrent
// redirects it and the destructor clears it.
GfxDevice* g_current = nullptr;

class SdlClipboard final : public ClipboardBackend {
public:
    std::string GetText() override {
        // SDL hands over a buffer the caller must release with SDL_free, so the text is copied
        // first. A null result becomes an empty string.
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    void SetText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
};

// EGL offers only numeric codes; this names the ones useful in the error texts below and gives a
// general label for the rest.
const char* EglErrorName(EGLint e) {
    switch (e) {
    case EGL_SUCCESS:
        return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED:
        return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ALLOC:
        return "EGL_BAD_ALLOC";
    case EGL_BAD_CONFIG:
        return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
        return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY:
        return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
        return "EGL_BAD_MATCH";
    case EGL_BAD_ATTRIBUTE:
        return "EGL_BAD_ATTRIBUTE";
    default:
        return "EGL error";
    }
}

} // namespace

// Holds the handles of both modes, of which a device uses one set. The null defaults matter: the
// destructor and MakeCurrent look at window and display to tell what exists.
struct GfxDevice::Impl {
    bool headless = true;
    int width = 0, height = 0;
    uint64_t contextId = 0;
    std::string rendererName;
    // Headless
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    std::unique_ptr<RenderTexture> backbuffer;
    // Window
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;
    bool clipboardInstalled = false;
    bool quitRequested = false;
    uint64_t presentedWork = 0; // Graphics::WorkSerial() at the last swap
};

GfxDevice::GfxDevice() : m_impl(std::make_unique<Impl>()) {}

// A variable that is set but empty counts as missing, and with neither present SDL is not started
// at all. Otherwise video is started as a trial and stopped again; SDL counts these calls, so
// another user of the subsystem is not shut down.
bool GfxDevice::DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return false;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

std::unique_ptr<GfxDevice> GfxDevice::Create(const DeviceOptions& options) {
    std::unique_ptr<GfxDevice> device(new GfxDevice());
    Impl& d = *device->m_impl;
    // Zero or negative sizes become 1, since neither a window nor a texture can be built from
    // them.
    d.width = std::max(options.width, 1);
    d.height = std::max(options.height, 1);
    // The display is probed only in Auto mode; an explicit Window request goes ahead and reports
    // its failure as a GfxError.
    const bool window =
        options.mode == DeviceMode::Window || (options.mode == DeviceMode::Auto && DisplayAvailable());
    d.headless = !window;

    if (window) {
        // Under Xvfb/llvmpipe only the EGL path gives a GLES 3 context.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw GfxError(fmt::format("window: SDL video failed to start: {}", SDL_GetError()));
        // SDL reads these attributes when it creates the window and context, so they have to be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
        if (options.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        d.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    d.width, d.height, flags);
        if (!d.window)
            throw GfxError(fmt::format("window: cannot create the window: {}", SDL_GetError()));
        d.sdlContext = SDL_GL_CreateContext(d.window);
        if (!d.sdlContext) {
            // Copied before the window is destroyed, because later SDL calls may replace the error
            // text.
            std::string err = SDL_GetError();
            SDL_DestroyWindow(d.window);
            d.window = nullptr;
            throw GfxError(fmt::format("window: cannot create a GLES 3 context: {}", err));
        }
        SDL_GL_MakeCurrent(d.window, d.sdlContext);
        // The swap interval belongs to the current context, so this has to follow MakeCurrent.
        SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
        // On a high-density display the drawable can be larger than the size asked for; from here
        // on width and height mean pixels.
        SDL_GL_GetDrawableSize(d.window, &d.width, &d.height);
        SDL_StartTextInput();
        if (options.installClipboard) {
            Clipboard::SetBackend(std::make_shared<SdlClipboard>());
            d.clipboardInstalled = true;
        }
    } else {
        // An extension function has to be looked up at run time. If it is absent the display stays
        // EGL_NO_DISPLAY and the check below reports it.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            d.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d.display == EGL_NO_DISPLAY)
            throw GfxError("headless: no EGL surfaceless display");
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d.display, &major, &minor))
            throw GfxError(fmt::format("headless: eglInitialize failed: {}", EglErrorName(eglGetError())));
        eglBindAPI(EGL_OPENGL_ES_API);
        // Surface type 0 asks for no kind of surface. Left out, EGL would default to requiring
        // window support, which a surfaceless display need not have.
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // The call can succeed and still match nothing, hence the separate test of count.
        if (!eglChooseConfig(d.display, configAttribs, &config, 1, &count) || count == 0)
            throw GfxError(fmt::format("headless: no GLES 3 config: {}", EglErrorName(eglGetError())));
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                         EGL_NONE};
        d.eglContext = eglCreateContext(d.display, config, EGL_NO_CONTEXT, contextAttribs);
        if (d.eglContext == EGL_NO_CONTEXT)
            throw GfxError(
                fmt::format("headless: cannot create a GLES 3 context: {}", EglErrorName(eglGetError())));
        if (!eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, d.eglContext))
            throw GfxError(fmt::format("headless: eglMakeCurrent failed: {}", EglErrorName(eglGetError())));
    }
    // Must come before the back buffer is made, as GL objects remember the id of the context they
    // were created in.
    d.contextId = gl::NewContextId();
    gl::SetCurrentContextId(d.contextId);
    g_current = device.get();
    // With no surface there is no default framebuffer to draw into, so a texture target of the
    // same size takes its place.
    if (d.headless)
        d.backbuffer = std::make_unique<RenderTexture>(
            RenderTextureDescriptor{d.width, d.height, RenderTextureFormat::RGBA8, 24, FilterMode::Point},
            "Backbuffer");
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    d.rendererName = renderer ? renderer : "unknown";
    Screen::SetSize(d.width, d.height);
    Graphics::ResetState();
    return device;
}

GfxDevice::~GfxDevice() {
    Impl& d = *m_impl;
    // GL deletions act on whichever context is current, so this device's own must be bound first.
    // The shared objects and the back buffer then go while the context still exists.
    MakeCurrent();
    Graphics::ReleaseDeviceObjects();
    d.backbuffer.reset();
    if (d.clipboardInstalled)
        Clipboard::SetBackend(nullptr);
    if (d.window) {
        SDL_GL_DeleteContext(d.sdlContext);
        SDL_DestroyWindow(d.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (d.display != EGL_NO_DISPLAY) {
        // Unbound first, because EGL puts off destroying a context that is still current.
        eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (d.eglContext != EGL_NO_CONTEXT)
            eglDestroyContext(d.display, d.eglContext);
        // The display stays initialised: Mesa's surfaceless display is shared per process.
    }
    // MakeCurrent above pointed g_current here, so after this no device is current; another living
    // device has to be made current again before use.
    if (g_current == this) {
        g_current = nullptr;
        gl::SetCurrentContextId(0);
    }
}

GfxDevice* GfxDevice::Current() {
    return g_current;
}

bool GfxDevice::IsHeadless() const {
    return m_impl->headless;
}
int GfxDevice::Width() const {
    return m_impl->width;
}
int GfxDevice::Height() const {
    return m_impl->height;
}
const std::string& GfxDevice::RendererName() const {
    return m_impl->rendererName;
}
SDL_Window* GfxDevice::Window() const {
    return m_impl->window;
}

// Keeps three things in step: the bound GL context, the context id that GL objects compare with,
// and g_current. Binding a context by any other route would leave the last two stale.
void GfxDevice::MakeCurrent() {
    Impl& d = *m_impl;
    if (d.window)
        SDL_GL_MakeCurrent(d.window, d.sdlContext);
    else if (d.display != EGL_NO_DISPLAY)
        eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, d.eglContext);
    gl::SetCurrentContextId(d.contextId);
    g_current = this;
}

void GfxDevice::Resize(int width, int height) {
    Impl& d = *m_impl;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (d.window) {
        SDL_SetWindowSize(d.window, width, height);
        // Window size is in points and may be adjusted by the window system, so the real pixel
        // size is read back instead of assumed.
        SDL_GL_GetDrawableSize(d.window, &d.width, &d.height);
    } else {
        d.width = width;
        d.height = height;
        d.backbuffer->SetDescriptor({width, height, RenderTextureFormat::RGBA8, 24, FilterMode::Point});
    }
    Screen::SetSize(d.width, d.height);
}

// Null for a window device, which draws into the window's own framebuffer.
RenderTexture* GfxDevice::BackbufferTarget() const {
    return m_impl->backbuffer.get();
}

void GfxDevice::Present() {
    Impl& d = *m_impl;
    // Nothing drawn since the last swap: the window keeps its picture (a swap would show
    // the buffer behind it, the frame before) and the GPU has nothing to finish.
    const uint64_t work = Graphics::WorkSerial();
    if (work != d.presentedWork) {
        d.presentedWork = work;
        if (d.window)
            SDL_GL_SwapWindow(d.window);
        else
            glFlush();
    }
    // Runs for every call, including those that skipped the swap.
    Graphics::EndFrame();
}

// Returns false once a quit was requested and keeps doing so until CancelQuit. A headless device
// has no events to read. Without a handler the queue is still drained, so resizes and quits take
// effect; events that have no InputEvent form are not passed on.
bool GfxDevice::PollEvents(const std::function<void(const InputEvent&)>& handler) {
    Impl& d = *m_impl;
    if (!d.window)
        return !d.quitRequested;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT)
            d.quitRequested = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            SDL_GL_GetDrawableSize(d.window, &d.width, &d.height);
            Screen::SetSize(d.width, d.height);
        }
        // The window system may have lost what the window showed.
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             e.window.event == SDL_WINDOWEVENT_RESTORED))
            Camera::RequestRedraw();
        if (handler)
            if (const std::optional<InputEvent> input = TranslateSdlEvent(e))
                handler(*input);
    }
    return !d.quitRequested;
}

void GfxDevice::CancelQuit() {
    m_impl->quitRequested = false;
}

void GfxDevice::SetTextInputArea(float x, float y, float width, float height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // If no window has the keyboard, the one whose GL context is current is used instead.
    SDL_Window* win = SDL_GetKeyboardFocus();
    if (!win)
        win = SDL_GL_GetCurrentWindow();
    if (!win)
        return;
    // Window points, top-left origin; the drawable may have more pixels than points.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(win, &ww, &wh);
    SDL_GL_GetDrawableSize(win, &dw, &dh);
    // Converts pixels from the bottom-left to points from the top-left. With a drawable 1200 high,
    // a window 600 high, y = 100 and height = 40, the factor is 0.5 and the top edge lands at
    // (1200 - 100 - 40) * 0.5 = 530. An empty drawable gives factor 1.
    const float sx = dw > 0 ? static_cast<float>(ww) / dw : 1, sy = dh > 0 ? static_cast<float>(wh) / dh : 1;
    SDL_Rect r{static_cast<int>(x * sx), static_cast<int>((dh - y - height) * sy),
               static_cast<int>(width * sx), static_cast<int>(height * sy)};
    SDL_SetTextInputRect(&r);
}

// A window is read from framebuffer 0, whose content GL does not promise to keep across a swap, so
// take the picture before Present.
std::shared_ptr<Texture2D> GfxDevice::ReadBackbuffer() {
    Impl& d = *m_impl;
    MakeCurrent();
    if (d.backbuffer)
        return d.backbuffer->ReadPixels();
    return Graphics::ReadFramebuffer(0, d.width, d.height);
}

bool GfxDevice::SaveBackbufferPng(const std::string& path) {
    auto tex = ReadBackbuffer();
    // A missing picture and a failed write both end in the logged error and false.
    if (tex && tex->EncodeToPngFile(path))
        return true;
    Log::Error(fmt::format("screenshot {}: cannot write the file", path));
    return false;
}

} // namespace engine
