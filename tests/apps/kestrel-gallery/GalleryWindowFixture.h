// The gallery in a real window, for the window suites: the device, an engine on a
// manual clock and the gallery scene, and one frame at a time with the window's events
// delivered to the UI.
//
//   class MyWindowTest : public engine::test::GalleryWindowFixture {
//       void SetUp() override { OpenGallery({.mode = DeviceMode::Window, .width = 360, .height = 640}); }
//   };
#pragma once

#include "apps/kestrel-gallery/GalleryScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UICamera.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine::test {

class GalleryWindowFixture : public ::testing::Test {
protected:
    void OpenGallery(const DeviceOptions& options) {
        device = GfxDevice::Create(options);
        engine = std::make_unique<Engine>(EngineConfig{.clock = std::make_shared<ManualClock>()});
        g = gallery::BuildGallery();
    }
    void TearDown() override {
        engine.reset();
        device.reset();
        Log::SetStderrEnabled(true);
    }

    // Pending events to the UI, one frame drawn; returns what GL drew (before the swap).
    std::shared_ptr<Texture2D> Frame() {
        device->PollEvents([&](const engine::InputEvent& e) { g.ui.uiCamera->ProcessEvent(e); });
        engine->StepFrames(1);
        Camera::RenderAll();
        auto shot = device->ReadBackbuffer();
        device->Present();
        return shot;
    }

    std::unique_ptr<GfxDevice> device;
    std::unique_ptr<Engine> engine;
    gallery::Gallery g;
};

} // namespace engine::test
