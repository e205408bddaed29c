// kestrel-gallery: the widget gallery. With a display it opens a window to try the
// widgets; headless (no display, or --screenshot) it renders frames and writes a PNG.
//
//   kestrel-gallery                       window (Esc or closing it quits)
//   kestrel-gallery --screenshot out.png  headless 720 x 1280 picture
//   kestrel-gallery --effects sheet.png   the render effects off and on, one row each
//                                         (built-in resources from --resources DIR, by
//                                         default the build's demo package)
//   kestrel-gallery --references DIR      the reference pictures of the sheet's cells
//   options: --width W --height H --frames N --headless
#include "EffectsSheet.h"
#include "GalleryScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxComponents.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIComponents.h"

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <string>

// Reads the command line, then takes one of three paths: the reference pictures or the effects
// sheet, which return before this function creates a device; a headless run that draws a few
// frames and saves a PNG; or a window loop. The component types are registered before the device,
// engine and scene are built, and the render hook is added before the engine runs. The window loop
// does its input and presenting in the until callback. Exit code 2 means a bad command line; 1
// means that the device could not be created or the gallery picture could not be saved.
int main(int argc, char** argv) {
    std::string screenshot, effects, references, resources;
    int width = 720, height = 1280, frames = -1;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i onto the value, so that the loop's own ++i then steps past it: with "--width
        // 800" at i = 1, i becomes 2 here and the loop goes on at 3.
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                fmt::print(stderr, "kestrel-gallery: {} needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        auto number = [&](const char* what) {
            const std::string v = next(what);
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // strtol leaves end at the first character it did not read, so "12px" fails on *end.
            // An empty value gives 0 and fails n <= 0, and a value too large for long is clamped
            // and fails the upper limit. What passes is 1 to 16384, which fits an int.
            if (!end || *end || n <= 0 || n > 16384) {
                fmt::print(stderr, "kestrel-gallery: {} must be a positive number, not \"{}\"\n", what, v);
                std::exit(2);
            }
            return static_cast<int>(n);
        };
        if (a == "--screenshot")
            screenshot = next("--screenshot");
        else if (a == "--effects")
            effects = next("--effects");
        else if (a == "--references")
            references = next("--references");
        else if (a == "--resources")
            resources = next("--resources");
        else if (a == "--width")
            width = number("--width");
        else if (a == "--height")
            height = number("--height");
        else if (a == "--frames")
            frames = number("--frames");
        else if (a == "--headless")
            headless = true;
        else {
            fmt::print(stderr, "kestrel-gallery: unknown option {}\n", a);
            return 2;
        }
    }
    if (!effects.empty() || !references.empty()) {
        // The default is relative to the executable, not to the working directory, so it holds
        // wherever the program is started from.
        if (resources.empty())
            resources = engine::Paths::ExecutableDir() + "/../content/package/Resources";
        // With both options given, the reference pictures win and no sheet is written.
        if (!references.empty())
            return gallery::WriteReferencePictures(references, resources);
        return gallery::WriteEffectsSheet(effects, resources, 400, 225);
    }
    if (!screenshot.empty())
        headless = true;

    engine::RegisterGfxComponents();
    engine::RegisterUiComponents();
    std::unique_ptr<engine::GfxDevice> device;
    try {
        device = engine::GfxDevice::Create(
            {.mode = headless ? engine::DeviceMode::Headless : engine::DeviceMode::Auto,
             .width = width,
             .height = height,
             .title = "Kestrel 控件展示"});
    } catch (const engine::GfxError& e) {
        fmt::print(stderr, "kestrel-gallery: {}\n", e.what());
        return 1;
    }
    // The engine takes the size the device reports, not the one asked for on the command line.
    engine::Engine engine({.screenWidth = device->Width(), .screenHeight = device->Height()});
    gallery::Gallery g = gallery::BuildGallery();
    engine.AddFrameHook(engine::FramePhase::Render, [&] {
        engine::Graphics::ResetStats();
        engine::Camera::RenderAll();
    });

    if (device->IsHeadless()) {
        // frames is still -1 unless --frames gave a positive number, so a headless run without the
        // option draws 3 frames.
        engine.Run({.frames = frames > 0 ? frames : 3, .targetFps = 0});
        const std::string out = screenshot.empty() ? "gallery.png" : screenshot;
        if (!device->SaveBackbufferPng(out))
            return 1;
        engine::Log::Info(fmt::format("gallery written to {}", out));
        return 0;
    }

    // The lambdas hold device, engine and g by reference, which works because all three live until
    // Run has returned.
    engine.Run({.frames = frames, .targetFps = 60, .until = [&] {
                    bool open = device->PollEvents([&](const engine::InputEvent& e) {
                        // Escape quits only while no UI object is selected. Either way the event
                        // still reaches the UI camera below, so a selected widget can handle the
                        // key itself.
                        if (e.type == engine::InputEvent::Type::KeyDown &&
                            e.key == engine::InputKey::Escape && !engine::UICamera::SelectedObject())
                            engine.Quit();
                        g.ui.uiCamera->ProcessEvent(e);
                    });
                    device->Present();
                    return !open;
                }});
    return 0;
}
