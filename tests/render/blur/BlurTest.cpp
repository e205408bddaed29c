// The blur family through the client's renderer-settings document on the headless
// device: sizes, formats and order of the dual blur's chain, the glass-blur copy and the
// zoom blur in the frame dump, their camera rules, and what their shaders do to a
// checkerboard.
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "render/blur/BlurGlassRenderFeature.h"
#include "render/blur/BlurRenderFeature.h"
#include "render/blur/ZoomBlurRenderFeature.h"
#include "render/effects/EffectFamilies.h"
#include "render/framework/EffectMaterials.h"
#include "tests/render/support/EffectFixture.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

using ::testing::ElementsAre;

namespace {

class BlurTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        RegisterEffectFamilies();
        // Comes before the settings are loaded, so that materials cached by an earlier test, with
        // values set there, are not picked up.
        EffectMaterials::ClearCache();
        LoadSettings(
            ContentSettings({"BlurGlassRenderFeature", "ZoomBlurRenderFeature", "BlurRenderFeature"}),
            "RendererSettings.json");
        ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
        // The first assignment switches a feature on only if it is the glass blur; the two casts
        // then switch on the dual and the zoom blur and keep plain pointers to them. The pipeline
        // owns the features, so the pointers are good for as long as it keeps them.
        for (auto& f : pipeline.renderer.Features()) {
            // The document carries every family's effects; these tests look at the blurs alone.
            f->isActive = dynamic_cast<BlurGlassRenderFeature*>(f.get()) != nullptr;
            if (auto* d = dynamic_cast<BlurRenderFeature*>(f.get()))
                (dual = d)->isActive = true;
            if (auto* z = dynamic_cast<ZoomBlurRenderFeature*>(f.get()))
                (zoom = z)->isActive = true;
        }
        ASSERT_NE(dual, nullptr);
        ASSERT_NE(zoom, nullptr);
        board = Checkerboard(width, height, 2);
        SetPicture("CombatCamera", board);
    }
    // Lists the temporary targets as "name WxH" in the order they were requested. It reads
    // recorded commands, so it also works when nothing is executed.
    std::vector<std::string> Sizes(const engine::CameraFrame& frame) {
        std::vector<std::string> out;
        for (const auto& g : CommandsOf<engine::cmd::GetTemporaryRT>(frame))
            out.push_back(fmt::format("{} {}x{}", engine::NameId::NameOf(g.nameId), g.descriptor.width,
                                      g.descriptor.height));
        return out;
    }
    // Adds the component to the volume profile, where the pass looks for it, and returns it so
    // that a test can tune it further.
    DualBlur* SwitchDualBlurOn() {
        auto* blur = Profile().Add<DualBlur>();
        blur->Enable->SetValue(true);
        blur->_ViewDistance->SetValue(0.0f); // blurred everywhere
        return blur;
    }

    BlurRenderFeature* dual = nullptr;
    ZoomBlurRenderFeature* zoom = nullptr;
    std::shared_ptr<engine::Texture2D> board;
};

TEST_F(BlurTest, DualBlurChainSizesNeverReachZero) {
    SwitchDualBlurOn();
    struct Case {
        int w, h;
        std::vector<std::string> sizes;
    };
    // The first reduction divides by 4 and the next level by 2, both rounding down: 1334x750 gives
    // 333x187, then 166x93. For 6x6 the second step would be 1 / 2 = 0, and for 3x2 already the
    // first one, so each size is held at 1 or more.
    for (const Case& c : {
             Case{1334,
                  750,
                  {"originTempRT 1334x750", "combineBlurRTId 1334x750", "_TempTargetId 333x187",
                   "_DownSampleRTId0 333x187", "_UpSampleRTId0 333x187", "_DownSampleRTId1 166x93",
                   "_UpSampleRTId1 166x93"}},
             Case{6,
                  6,
                  {"originTempRT 6x6", "combineBlurRTId 6x6", "_TempTargetId 1x1", "_DownSampleRTId0 1x1",
                   "_UpSampleRTId0 1x1", "_DownSampleRTId1 1x1", "_UpSampleRTId1 1x1"}},
             Case{3,
                  2,
                  {"originTempRT 3x2", "combineBlurRTId 3x2", "_TempTargetId 1x1", "_DownSampleRTId0 1x1",
                   "_UpSampleRTId0 1x1", "_DownSampleRTId1 1x1", "_UpSampleRTId1 1x1"}},
         }) {
        pipeline.executor = nullptr; // recording only: the sizes are the pass's arithmetic
        const auto& frame = Render(engine::CameraData::Make("CombatCamera", c.w, c.h));
        EXPECT_EQ(Sizes(frame), c.sizes) << c.w << "x" << c.h;
        // The targets must be released by the pass itself, even at the smallest sizes.
        EXPECT_TRUE(LeftToFrameEnd(frame).empty()) << c.w << "x" << c.h;
    }
}

TEST_F(BlurTest, DualBlurRecordsItsChainInOrderInPlaceOnTheBattleCamera) {
    SwitchDualBlurOn()->BlurRadius->SetValue(2.5f);
    const auto& frame = Render("CombatCamera");
    EXPECT_THAT(PassLists(frame), ElementsAre("DualBlurPass/Render DualBlur Effects"));
    std::vector<std::string> blits;
    // Names each blit by comparing its material pointer with the feature's three materials, so the
    // list shows which shader ran as well as where the image went.
    for (const auto& b : CommandsOf<engine::cmd::Blit>(frame))
        blits.push_back(engine::ToString(b.source) + ">" + engine::ToString(b.dest) + " " +
                        (b.material == dual->Mat.get()          ? "blur"
                         : b.material == dual->CombineMat.get() ? "combine"
                         : b.material == dual->CopyRTMat.get()  ? "copy"
                                                                : "plain") +
                        " " + std::to_string(b.pass));
    auto t = [](const char* name) {
        return engine::ToString(engine::RenderTargetIdentifier::Temporary(name));
    };
    const std::string cam = engine::ToString(engine::RenderTargetIdentifier::Camera());
    // The camera image is saved to originTempRT first, because the last blit writes over the
    // camera target and reads that sharp copy. In between, the image goes down two levels with
    // pass 0, up one with pass 1, and ends in combineBlurRTId.
    EXPECT_THAT(blits, ElementsAre(cam + ">" + t("originTempRT") + " copy -1",
                                   cam + ">" + t("_TempTargetId") + " plain -1",
                                   t("_TempTargetId") + ">" + t("_DownSampleRTId0") + " blur 0",
                                   t("_DownSampleRTId0") + ">" + t("_DownSampleRTId1") + " blur 0",
                                   t("_DownSampleRTId1") + ">" + t("_UpSampleRTId0") + " blur 1",
                                   t("_UpSampleRTId0") + ">" + t("combineBlurRTId") + " blur 0",
                                   t("originTempRT") + ">" + cam + " combine -1"));
    EXPECT_FLOAT_EQ(dual->Mat->GetFloat("_Offset"), 2.5f);
    EXPECT_EQ(dual->CombineMat->GetInt("_Rounded"), 0);
    EXPECT_EQ(dual->CombineMat->GetVector("_ViewPoint"), (engine::Vector4{0.5f, 0.5f, 0, 0}));
    EXPECT_FLOAT_EQ(dual->CombineMat->GetFloat("_ViewHeightOffset"), 1.0f);
    EXPECT_TRUE(LeftToFrameEnd(frame).empty());
    // After execution no target is still checked out of the pool; a missing release would
    // otherwise add up frame by frame.
    EXPECT_EQ(gl.Pool().InUse(), 0);
}

TEST_F(BlurTest, CameraRulesAndSwitchesOfTheThreeBlurs) {
    auto* blur = SwitchDualBlurOn();
    auto* glass = Profile().Add<BlurGlassVolume>();
    glass->Enable->SetValue(true);
    auto* zb = Profile().Add<ZoomBlur>();
    zb->Enable->SetValue(true);
    // Needed besides Enable, since the zoom blur counts as off while its power is 0.
    zb->focusPower->SetValue(10);
    const std::string dualPass = "DualBlurPass/Render DualBlur Effects";
    const std::string glassPass = "BlurGlassRenderPass/BlurGlassRenderPass";
    const std::string zoomPass = "ZoomBlurPass/Render ZoomBlur Effects";
    // The order of the passes is fixed by the features' events and not by the order in which the
    // components were added here, which was dual, glass, zoom.
    EXPECT_THAT(PassLists(Render("CombatCamera")), ElementsAre(glassPass, zoomPass, dualPass));
    // The last name differs from the battle camera's in case alone, so camera names are compared
    // exactly.
    for (const char* camera : {"obj_mapCamera", "SceneCamera", "combatcamera"}) {
        SetPicture(camera, board);
        EXPECT_TRUE(PassLists(Render(camera)).empty()) << camera;
    }
    // Disabled components leave from the next frame on; a zoom of power 0 is off.
    blur->Enable->SetValue(false);
    zb->focusPower->SetValue(0);
    EXPECT_THAT(PassLists(Render("CombatCamera")), ElementsAre(glassPass));
    glass->Enable->SetValue(false);
    const auto& frame = Render("CombatCamera");
    EXPECT_TRUE(PassLists(frame).empty());
    EXPECT_TRUE(LeftToFrameEnd(frame).empty());

    // Post-processing off: the zoom blur records nothing.
    zb->focusPower->SetValue(10);
    // The other two blurs are already off at this point, so an empty list can be credited to the
    // zoom blur.
    auto camera = Camera("CombatCamera");
    camera.postProcessEnabled = false;
    EXPECT_TRUE(PassLists(Render(camera)).empty());
}

TEST_F(BlurTest, WithoutItsBlurOrCombineMaterialTheDualBlurRecordsNothing) {
    SwitchDualBlurOn();
    dual->_dualBlurPass->_combineBlurMat = nullptr;
    EXPECT_TRUE(PassLists(Render("CombatCamera")).empty());
    // Put back before the other material is removed, so that each check has exactly one of them
    // missing.
    dual->_dualBlurPass->_combineBlurMat = dual->CombineMat;
    dual->_dualBlurPass->_dualBlurMat = nullptr;
    EXPECT_TRUE(PassLists(Render("CombatCamera")).empty());
}

TEST_F(BlurTest, TheDualBlurLowersTheContrastOfACheckerboardAndKeepsItsMean) {
    SwitchDualBlurOn();
    Render("CombatCamera");
    auto pixels = Pixels("CombatCamera");
    // Blurring evens out neighbouring squares, so contrast must fall below a quarter. The mean
    // must stay, or the filter weights would brighten or darken the picture.
    EXPECT_LT(Contrast(*pixels), 0.25f * Contrast(*board));
    EXPECT_NEAR(MeanLuma(*pixels), MeanLuma(*board), 0.05f);
}

TEST_F(BlurTest, TheCombineKeepsTheViewPointSharp) {
    auto* blur = SwitchDualBlurOn();
    blur->_ViewDistance->SetValue(0.5f);
    blur->_Thresold0->SetValue(0.5f);
    blur->_Smoothness->SetValue(0.1f);
    Render("CombatCamera");
    // The board has 2-pixel squares, so pixels two columns apart lie on opposite colours. The pair
    // 32 and 34 must keep nearly the full difference of 1, while 1 and 3 near the corner must have
    // moved together.
    auto pixels = Pixels("CombatCamera");
    // Sharp around the centre, blurred at the edge.
    EXPECT_GT(std::fabs(Luma(pixels->GetPixel(32, 32)) - Luma(pixels->GetPixel(34, 32))), 0.9f);
    EXPECT_LT(std::fabs(Luma(pixels->GetPixel(1, 1)) - Luma(pixels->GetPixel(3, 1))), 0.3f);
}

TEST_F(BlurTest, TheGlassBlurPublishesTheReducedImageToTheEndOfTheFrame) {
    auto* glass = Profile().Add<BlurGlassVolume>();
    glass->Enable->SetValue(true);
    // With a size of 3 the copy is 1334 / 3 = 444 wide, rounded down, and 750 / 3 = 250 high.
    glass->BlurSize->SetValue(3);
    pipeline.executor = nullptr;
    const auto& recorded = Render(engine::CameraData::Make("CombatCamera", 1334, 750));
    const auto copy = Acquired(recorded, "blurGlassTempRT");
    EXPECT_EQ(copy.descriptor, (engine::TargetDescriptor{444, 250, engine::TargetFormat::RGBA16F, 32}));
    // Bilinear: glass materials magnify the copy, and point sampling shows its texels as blocks.
    EXPECT_EQ(copy.filter, engine::TargetFilter::Bilinear);
    // This target is left for the end of the frame on purpose: it is published as a global
    // texture, and materials drawn after the pass still sample it.
    EXPECT_THAT(LeftToFrameEnd(recorded), ElementsAre("blurGlassTempRT"));

    // The range is 1..10 for assigned values.
    glass->BlurSize->SetValue(0);
    EXPECT_EQ(glass->BlurSize->Value(), 1);
    glass->BlurSize->SetValue(20);
    EXPECT_EQ(glass->BlurSize->Value(), 10);

    // Recording alone was enough for the sizes; the pixel checks below need the commands carried
    // out.
    pipeline.executor = &gl;
    glass->BlurSize->SetValue(4);
    SetPicture("CombatCamera", Checkerboard(width, height, 8));
    Render("CombatCamera");
    // Fetched by its global name, as a glass material would get it. The 64-pixel picture reduced
    // by 4 gives 16 texels each way.
    auto rt = std::dynamic_pointer_cast<engine::RenderTexture>(
        engine::Shader::Globals().GetTexture("_BlurGlassTex"));
    ASSERT_NE(rt, nullptr);
    auto reduced = rt->ReadPixels();
    ASSERT_EQ(reduced->Width(), 16);
    ASSERT_EQ(reduced->Height(), 16);
    // Each texel of the copy is a 4 x 4 block of the picture: 8-pixel squares become 2-texel ones.
    auto picture = Pixels("CombatCamera");
    // An 8-pixel square covers whole 4 x 4 blocks, so each block has one colour and a single pixel
    // inside it stands for the block's mean.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_NEAR(Luma(reduced->GetPixel(x, y)), Luma(picture->GetPixel(x * 4 + 1, y * 4 + 1)), 0.02f)
                << x << "," << y;
    EXPECT_GT(Contrast(*reduced), 0.4f); // 2-texel squares, not a grey average

    // Lines finer than the reduction (one white column in four): each texel is the mean
    // of its block, an even quarter grey, where a copy sampling the middle of each block
    // would miss the lines and show black.
    auto lines = Solid(width, height, {0, 0, 0, 1});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 4)
            lines->SetPixel(x, y, {1, 1, 1, 1});
    lines->Apply();
    SetPicture("CombatCamera", lines);
    Render("CombatCamera");
    rt = std::dynamic_pointer_cast<engine::RenderTexture>(
        engine::Shader::Globals().GetTexture("_BlurGlassTex"));
    ASSERT_NE(rt, nullptr);
    reduced = rt->ReadPixels();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_NEAR(Luma(reduced->GetPixel(x, y)), 0.25f, 0.02f) << x << "," << y;
}

TEST_F(BlurTest, ZoomBlurSmearsAwayFromItsFocusAndKeepsTheFocusSharp) {
    auto* zb = Profile().Add<ZoomBlur>();
    zb->Enable->SetValue(true);
    zb->focusPower->SetValue(30);
    zb->focusDetail->SetValue(10);
    zb->referenceResolutionX->SetValue(64);
    // Vertical stripes two pixels wide: the smear is horizontal left and right of the focus.
    auto stripes = Solid(width, height, {0, 0, 0, 1});
    // Columns 0 and 1 are white, 2 and 3 black, and so on. Pixels 2 and 4 therefore start on
    // different colours, and so do 31 and 32, which makes the loss of difference at the edge and
    // its survival at the focus comparable.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 2) % 2 == 0)
                stripes->SetPixel(x, y, {1, 1, 1, 1});
    SetPicture("CombatCamera", stripes);
    const auto& frame = Render("CombatCamera");
    EXPECT_EQ(Acquired(frame, "_TempTargetId").filter, engine::TargetFilter::Point);
    // The zoom blur also leaves its source copy to be released at the end of the frame and not
    // inside the pass.
    EXPECT_THAT(LeftToFrameEnd(frame), ElementsAre("_TempTargetId"));
    EXPECT_EQ(zoom->mat->GetInt("_FocusDetail"), 10);
    EXPECT_EQ(zoom->mat->GetInt("_ReferenceResolutionX"), 64);
    auto pixels = Pixels("CombatCamera");
    EXPECT_LT(std::fabs(Luma(pixels->GetPixel(2, 32)) - Luma(pixels->GetPixel(4, 32))), 0.3f);
    EXPECT_GT(std::fabs(Luma(pixels->GetPixel(32, 32)) - Luma(pixels->GetPixel(31, 32))), 0.8f);
}

TEST_F(BlurTest, AZoomBlurWithoutItsMaterialSaysSoOnEveryFrameItRuns) {
    auto log = engine::LogCapture::Install();
    auto* zb = Profile().Add<ZoomBlur>();
    zb->Enable->SetValue(true);
    zb->focusPower->SetValue(30);
    zoom->zoomBlurPass->ZoomBlurMat = nullptr;
    Render("CombatCamera");
    Render("CombatCamera");
    // One line per rendered frame: the message is not held back after the first time, and the
    // frame goes on without the pass.
    EXPECT_EQ(log->Count("Material not created"), 2u);
    EXPECT_TRUE(PassLists(pipeline.LastFrame().cameras.back()).empty());

    // The default camera setting is empty: no named camera gets the zoom blur.
    engine::CameraRenderer renderer;
    auto* unnamed = renderer.AddFeature<ZoomBlurRenderFeature>();
    // Given a working material, so that the camera name is the only thing left that can keep the
    // pass from recording.
    unnamed->zoomBlurPass->ZoomBlurMat = zoom->mat;
    for (const char* camera : {"CombatCamera", "obj_mapCamera", "SceneCamera"})
        EXPECT_TRUE(PassLists(renderer.RecordCamera(Camera(camera))).empty()) << camera;
    // The empty setting is compared like any other name, so it matches a camera whose name is
    // empty too.
    EXPECT_EQ(PassLists(renderer.RecordCamera(Camera(""))).size(), 1u);
}

// A document with faults: each is named, the rest loads, and the frame still draws.
class FaultySettingsTest : public EffectFixture {
protected:
    // Asks for all three blurs, so that a pass absent from the frame is absent because of its
    // feature's settings and not because its component is off.
    void SwitchAllOn() {
        Profile().Add<DualBlur>()->Enable->SetValue(true);
        Profile().Add<BlurGlassVolume>()->Enable->SetValue(true);
        auto* zb = Profile().Add<ZoomBlur>();
        zb->Enable->SetValue(true);
        zb->focusPower->SetValue(10);
    }
};

TEST_F(FaultySettingsTest, TheOtherFeaturesStillLoadAndTheFrameStillDraws) {
    // Has to precede the loading, which looks feature types up by name; this fixture does not do
    // it in a SetUp of its own.
    RegisterEffectFamilies();
    EffectMaterials::ClearCache();
    LoadSettings(R"({"renderers": [{"features": [
        {"type": "BloomRenderFeature"},
        {"type": "BlurRenderFeature", "settings": {"Mat": "resources://Shaders/Effects/NoSuchBlur",
                                                   "CombineMat": "resources://Shaders/Effects/CombineBlur"}},
        {"type": "ZoomBlurRenderFeature", "settings": {"CameraName": ["CombatCamera"]}},
        {"type": "BlurGlassRenderFeature", "settings": {"evt": "AfterRenderingTransparents"}}]}]})",
                 "faulty.json");
    // Errors carry the position in the document, not in the loaded list: the second feature stays
    // features[1] although the unknown one before it was dropped.
    EXPECT_THAT(
        settings->Errors(),
        ElementsAre("faulty.json: renderers[0].features[0].type: unknown feature \"BloomRenderFeature\"",
                    "faulty.json: renderers[0].features[1] (BlurRenderFeature).settings.Mat: shader asset "
                    "\"resources://Shaders/Effects/NoSuchBlur\" not found",
                    "faulty.json: renderers[0].features[2] (ZoomBlurRenderFeature).settings.CameraName: "
                    "expected a text, not array"));
    // Three of the four entries remain. A feature with a bad setting is still created, and the
    // setting in question keeps its default.
    EXPECT_EQ(pipeline.renderer.Features().size(), 3u);
    SwitchAllOn();
    auto board = Checkerboard(width, height, 2);
    SetPicture("CombatCamera", board);
    const auto& frame = Render("CombatCamera");
    // The dual blur has no blur material, and the zoom blur fell back to an empty camera name that
    // does not match this camera, so the glass copy is the one pass left.
    EXPECT_THAT(PassLists(frame), ElementsAre("BlurGlassRenderPass/BlurGlassRenderPass"));
    // The glass pass reads the camera image without writing to it, so the contrast is exactly that
    // of the board.
    EXPECT_FLOAT_EQ(Contrast(*Pixels("CombatCamera")), Contrast(*board));
}

} // namespace
