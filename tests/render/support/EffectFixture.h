// EffectFixture: a render pipeline on the headless device (EGL, llvmpipe) for effect
// tests: the camera draws a given picture, frames are recorded and executed, and the
// test reads the frame dump and the camera's pixels.
//
//   class DualBlurTest : public EffectFixture {};
//   TEST_F(DualBlurTest, Blurs) {
//       RegisterBlurFamily();
//       LoadSettings(R"({"renderers": [{"features": [{"type": "BlurRenderFeature", ...}]}]})");
//       Profile().Add<DualBlur>()->Enable->SetValue(true);
//       SetPicture("CombatCamera", Checkerboard(64, 64, 4));
//       const auto& frame = Render("CombatCamera");
//       EXPECT_LT(Contrast(*Pixels("CombatCamera")), 0.5f * Contrast(*Checkerboard(64, 64, 4)));
//       EXPECT_TRUE(LiveTemporaries(frame).empty());
//   }
//
// The device is made once per test program; every test gets a fresh pipeline, a fresh
// blended stack, an empty global volume and the built-in resources of the source tree
// (content/Resources, where the effect shaders live).
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/SceneRendererSource.h"
#include "engine/pipeline/Volume.h"
#include "render/framework/RendererSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class EffectFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The client's renderer-settings document (content/Resources/RendererSettings.json)
    // with only the features of these types, in their order there (all when empty), so
    // a family's tests see its own passes whatever other families the client carries.
    static std::string ContentSettings(const std::vector<std::string>& featureTypes = {});
    // The document's first renderer into the pipeline; returns the settings (errors kept).
    RendererSettings& LoadSettings(const std::string& json, const std::string& origin = "test-settings.json");
    // The global volume's profile (a scene object "GlobalVolume" with weight 1).
    engine::VolumeProfile& Profile();

    // The camera by this name draws into a target of the fixture's size that holds the
    // picture at the start of each frame (the camera clears nothing).
    void SetPicture(const std::string& camera, std::shared_ptr<engine::Texture2D> picture);
    engine::CameraData Camera(const std::string& name) const;
    // One frame for the camera (or cameras); returns the camera's record.
    const engine::CameraFrame& Render(const std::string& camera);
    const engine::CameraFrame& Render(const engine::CameraData& camera);
    // The camera target's pixels after the last frame.
    std::shared_ptr<engine::Texture2D> Pixels(const std::string& camera);
    std::string Dump() const;

    // Pictures: squares of cell pixels alternating a and b; one colour.
    static std::shared_ptr<engine::Texture2D> Checkerboard(int width, int height, int cell,
                                                           engine::Color a = {1, 1, 1, 1},
                                                           engine::Color b = {0, 0, 0, 1});
    static std::shared_ptr<engine::Texture2D> Solid(int width, int height, engine::Color c);
    // Mean absolute difference of the luminance of horizontal and vertical neighbours.
    static float Contrast(const engine::Texture2D& image);
    // Mean luminance over the rectangle [x0, x1) x [y0, y1) (whole image when x1 = 0).
    static float MeanLuma(const engine::Texture2D& image, int x0 = 0, int y0 = 0, int x1 = 0, int y1 = 0);
    static float Luma(engine::Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

    // Frame-dump reading: the tag of every list a pass handed over, in order ("Origin/tag").
    static std::vector<std::string> PassLists(const engine::CameraFrame& frame);
    // Every command of type C in the frame, in order.
    template <class C> static std::vector<C> CommandsOf(const engine::CameraFrame& frame) {
        std::vector<C> out;
        for (const auto& list : frame.lists)
            for (const auto& c : list.commands)
                if (const auto* typed = std::get_if<C>(&c))
                    out.push_back(*typed);
        return out;
    }
    // The GetTemporaryRT of the name in the frame (fails the test when absent).
    static engine::cmd::GetTemporaryRT Acquired(const engine::CameraFrame& frame, const std::string& name);
    // Names still allocated when the renderer's "End Of Frame" list starts: the targets
    // the frame's end releases (those meant to live to the end of the camera's frame).
    static std::vector<std::string> LeftToFrameEnd(const engine::CameraFrame& frame);
    // Names allocated after the whole record, the end of frame included (always empty
    // unless the renderer failed to release).
    static std::vector<std::string> Unreleased(const engine::CameraFrame& frame);

    int width = 64;
    int height = 64;
    std::unique_ptr<engine::Engine> engineLoop;
    engine::GlFrameExecutor gl;
    engine::SceneRendererSource renderers;
    engine::RenderPipeline pipeline;
    std::unique_ptr<RendererSettings> settings;
    engine::GameObject* globalVolume = nullptr;

    static engine::GfxDevice& Device();

private:
    std::map<std::string, std::shared_ptr<engine::Texture2D>> m_pictures;
    std::map<std::string, std::shared_ptr<engine::RenderTexture>> m_targets;
    std::string m_previousRoot;
};
