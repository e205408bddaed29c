// The final post effects on the headless device: which camera gets which pass, the
// scan effect on by default, clamping, the ink pass's targets and its three materials,
// and a picture per effect that a plain copy would not give.
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/Volume.h"
#include "render/effects/EffectFamilies.h"
#include "render/finalpost/FinalPostFamily.h"
#include "render/finalpost/FinalPostRenderFeature.h"
#include "tests/render/support/EffectFixture.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Runs the final post feature through the pipeline and checks both the commands it records and the
// pixels it leaves. Settings builds the JSON document, Load turns it into a pipeline and keeps a
// pointer to the feature, and On adds a volume component that switches an effect on. A test then
// gives a camera its picture, renders, and reads the frame's pass lists and targets or the
// resulting image. The ink blur material is spliced in as raw JSON, so a caller passes its own
// quotes, or the bare word null for no material.
std::string
Settings(const std::string& inkSurfaceBlur = "\"resources://Shaders/Effects/ChineseInkSurfaceBlur\"") {
    return R"({"renderers": [{"features": [{"type": "FinalPostRenderFeature", "settings": {
        "_scanEffectProperties": {"_renderPassEvent": "AfterRenderingPostProcessing",
                                  "_mat": "resources://Shaders/Effects/ScanEffect"},
        "_TransferStageProperties": {"_renderPassEvent": "AfterRenderingPostProcessing",
                                     "_mat": "resources://Shaders/Effects/TransferStage"},
        "_RetroFilterProperties": {"_renderPassEvent": "AfterRenderingPostProcessing",
                                   "_mat": "resources://Shaders/Effects/RetroFilter"},
        "_BattleFlashProperties": {"_renderPassEvent": "AfterRenderingPostProcessing",
                                   "_mat": "resources://Shaders/Effects/BattleFlash"},
        "_ChineseInkProperties": {"_renderPassEvent": "AfterRenderingPostProcessing",
                                  "_snnMat": "resources://Shaders/Effects/ChineseInkSNN",
                                  "_edgeDetectingMat": "resources://Shaders/Effects/ChineseInkEdge",
                                  "_fastSurfaceBlurMat": )" +
           inkSurfaceBlur + "}}}]}]}";
}

class FinalPostTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        // Registered before a test loads settings, because the document names the feature by its
        // type string.
        RegisterFinalPostFamily();
    }
    void Load(const std::string& json = Settings()) {
        LoadSettings(json);
        // A fatal assertion in a helper leaves the helper and not the test, so after a failure
        // here feature is still null. The call to front() is evaluated just when the check fails,
        // when the list has an entry.
        ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
        // The document holds one feature, so it is at index 0. The cast gives null if that entry
        // is of another type.
        feature = dynamic_cast<FinalPostRenderFeature*>(pipeline.renderer.Features().at(0).get());
    }
    // Adds the component and turns on its Enable with the override flag. Other parameters keep
    // their flags, so a test that changes one sets its overrideState too. The profile owns the
    // component, and clearing its list ends the pointer's life.
    template <class T> T* On() {
        auto* c = Profile().Add<T>(false);
        c->Enable->overrideState = true;
        c->Enable->SetValue(true);
        return c;
    }
    // A picture that varies in both directions, so that a shift, a blur or a colour change all
    // show. Red is a sawtooth of 16 columns, green rises with the row, and blue falls across the
    // width. In a 64 x 64 image the pixel (17, 32) is red 1/16 = 0.0625, green 0.5 and blue about
    // 0.64.
    std::shared_ptr<engine::Texture2D> Bars() {
        auto t = Solid(width, height, {0, 0, 0, 1});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                t->SetPixel(x, y,
                            {(x % 16) / 16.0f, 0.3f + 0.4f * (y / float(height)),
                             0.8f - (x / float(width)) * 0.6f, 1});
        t->Apply();
        return t;
    }
    // Mean absolute difference per colour channel, alpha left out: red off by 0.3 everywhere gives
    // 0.1. Both images need the same size, since b is read at a's coordinates.
    static float Difference(const engine::Texture2D& a, const engine::Texture2D& b) {
        double sum = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x) {
                const engine::Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
                sum += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
            }
        return static_cast<float>(sum / (3.0 * a.Width() * a.Height()));
    }
    // Points into the pipeline's renderer, which owns the feature; null until Load has succeeded.
    FinalPostRenderFeature* feature = nullptr;
};

TEST_F(FinalPostTest, MapCameraWithDefaultComponentsGetsOnlyTheScan) {
    Load();
    struct Case {
        const char* camera;
        std::vector<std::string> lists;
    };
    // No volume component has been added, so what runs here runs on defaults. The scan is on
    // without being asked for, and the camera's name decides who gets it.
    for (const Case& c : {Case{"obj_mapCamera", {"ScanEffectPass/ScanEffect Render Feature"}},
                          Case{"CombatCamera", {}}, Case{"SceneCamera", {}}, Case{"UICamera", {}}}) {
        SetPicture(c.camera, Bars());
        const auto& frame = Render(c.camera);
        EXPECT_EQ(PassLists(frame), c.lists) << c.camera;
        // Targets acquired by a pass must be released in its own list; whatever remained for the
        // frame's end would be listed here.
        EXPECT_THAT(LeftToFrameEnd(frame), IsEmpty()) << c.camera;
    }
    // The scan target: camera size, point filtering, default format, released in its list.
    const auto& map = Render("obj_mapCamera");
    const auto scan = Acquired(map, "ScanEffectRT");
    EXPECT_EQ(scan.descriptor, (engine::TargetDescriptor{width, height, engine::TargetFormat::Default, 0}));
    EXPECT_EQ(scan.filter, engine::TargetFilter::Point);
    // The pass writes its values into the material held by the feature's settings record, so they
    // can be read there after the render.
    engine::Material& m = *feature->_scanEffectProperties._mat;
    EXPECT_EQ(m.GetVector("_ScreenSize_Manual"), (engine::Vector4{64, 64, 0, 0}));
    EXPECT_EQ(m.GetVector("_Center"), (engine::Vector4{0.5f, 0.5f, 0, 0}));
    EXPECT_FLOAT_EQ(m.GetFloat("_CameraSize"), 5.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_ScanLen"), 0.1f);
}

TEST_F(FinalPostTest, EverySwitchedOnPassInOrderWithItsTargets) {
    Load();
    // All four optional effects go on together, with the scan on by default. Each camera must
    // still get just its own share: three passes for the map camera, two for the combat camera.
    On<TransferStageVolume>();
    On<RetroFilterVolume>();
    On<BattleFlashVolume>();
    On<ChineseInkVolume>();
    SetPicture("obj_mapCamera", Bars());
    const auto& map = Render("obj_mapCamera");
    EXPECT_THAT(PassLists(map),
                ElementsAre("ScanEffectPass/ScanEffect Render Feature", "TransferStagePass/TransferStagePass",
                            "RetroFilterPass/RetroFilterPass"));
    using engine::TargetFilter;
    using engine::TargetFormat;
    // Unlike the scan's target, which keeps the default format, the targets of these effects are
    // RGB565.
    EXPECT_EQ(Acquired(map, "TransferStageTempRT").descriptor,
              (engine::TargetDescriptor{64, 64, TargetFormat::RGB565, 0}));
    EXPECT_EQ(Acquired(map, "TransferStageTempRT").filter, TargetFilter::Bilinear);
    EXPECT_EQ(Acquired(map, "RetroFilterTempRT").descriptor,
              (engine::TargetDescriptor{64, 64, TargetFormat::RGB565, 0}));
    EXPECT_THAT(LeftToFrameEnd(map), IsEmpty());

    // The ink targets are 16-bit even when the camera renders in HDR.
    engine::CameraData battle = Camera("CombatCamera");
    // The flag and the colour format are set together, so the camera describes HDR consistently. A
    // pass that copied the camera's descriptor unchanged would then ask for DefaultHDR.
    battle.isHdrEnabled = true;
    battle.cameraTargetDescriptor.colorFormat = TargetFormat::DefaultHDR;
    SetPicture("CombatCamera", Bars());
    const auto& frame = Render(battle);
    EXPECT_THAT(PassLists(frame),
                ElementsAre("BattleFlashPass/BattleFlashPass", "ChineseInkPass/ChineseInkPass"));
    EXPECT_EQ(Acquired(frame, "BattleFlashTempRT").filter, TargetFilter::Point);
    for (const char* name : {"BattleFlashTempRT", "ChineseInkTempRT", "ChineseInkedgeRT", "fastBlurRT"})
        EXPECT_EQ(Acquired(frame, name).descriptor,
                  (engine::TargetDescriptor{64, 64, TargetFormat::RGB565, 0}))
            << name;
    std::vector<std::string> published;
    // The commands carry name ids, so they are turned back into strings to compare both the names
    // and the order in which the ink pass publishes its textures.
    for (const auto& c : CommandsOf<engine::cmd::SetGlobalTexture>(frame))
        published.push_back(engine::NameId::NameOf(c.nameId));
    EXPECT_THAT(published, ElementsAre("_ChineseInkTex", "_ChineseInkEdgeTex"));
    EXPECT_THAT(LeftToFrameEnd(frame), IsEmpty());
    // This asks the device's pool itself, after both cameras, whereas the check above reads the
    // recorded commands.
    EXPECT_EQ(gl.Pool().InUse(), 0);
}

TEST_F(FinalPostTest, AssignmentsAreClampedIntoTheirRanges) {
    struct Case {
        const char* what;
        engine::ClampedFloatParameter* parameter;
        float assigned, stored;
    };
    // The volumes stand alone here, without a profile or a render. The table's parameter pointers
    // belong to them, so they must outlive the loop.
    ScanEffectVolume scan;
    TransferStageVolume transfer;
    RetroFilterVolume retro;
    // A value beyond its range comes back as the nearest bound: 0.2 is stored as 0.05, and -1 as
    // 0. _WaveProgress accepts 1.5 unchanged, so its upper bound is not 1.
    for (const Case& c : {Case{"ScanSmoothThresold", scan.ScanSmoothThresold.get(), 0.2f, 0.05f},
                          Case{"WaveSmoothThresold0", scan.WaveSmoothThresold0.get(), 0.5f, 0.1f},
                          Case{"_WaveIntensity", transfer._WaveIntensity.get(), 150, 100},
                          Case{"_WaveProgress", transfer._WaveProgress.get(), -1, 0},
                          Case{"_WaveProgress", transfer._WaveProgress.get(), 1.5f, 1.5f},
                          Case{"_Intensity", retro._Intensity.get(), 3, 1}}) {
        c.parameter->SetValue(c.assigned);
        EXPECT_FLOAT_EQ(c.parameter->Value(), c.stored) << c.what;
    }
    // The scan component is on by default, with its override flag set.
    EXPECT_TRUE(scan.Enable->Value());
    EXPECT_TRUE(scan.Enable->overrideState);
    // Enable is the exception; an ordinary parameter such as ScanLen starts without its override
    // flag.
    EXPECT_FALSE(scan.ScanLen->overrideState);
}

TEST_F(FinalPostTest, TheInkPassDrawsNothingWithOneMaterialMissing) {
    // A null material is a valid setting and not an error, or the check in Load would fail.
    Load(Settings("null"));
    On<ChineseInkVolume>();
    SetPicture("CombatCamera", Bars());
    EXPECT_THAT(PassLists(Render("CombatCamera")), IsEmpty());
    // The pass has to give up before it acquires anything, not after its first two steps with the
    // materials it does have.
    EXPECT_THAT(CommandsOf<engine::cmd::GetTemporaryRT>(pipeline.LastFrame().cameras.back()), IsEmpty());
}

TEST_F(FinalPostTest, ABadSettingsRecordIsReportedAndLeavesItsPassWithoutAMaterial) {
    auto log = engine::LogCapture::Install();
    // LoadSettings is called directly, because Load asserts that there are no errors. The document
    // has three mistakes: a number where a record belongs, a shader that does not exist, and an
    // unknown key.
    LoadSettings(R"({"renderers": [{"features": [{"type": "FinalPostRenderFeature", "settings": {
        "_scanEffectProperties": 3,
        "_RetroFilterProperties": {"_mat": "resources://Shaders/Effects/NoSuchShader", "_colour": 1}}}]}]})");
    // Fatal, since the next lines index the list up to 2.
    ASSERT_EQ(settings->Errors().size(), 3u);
    EXPECT_THAT(settings->Errors()[0], HasSubstr("settings._scanEffectProperties: expected an object"));
    EXPECT_THAT(settings->Errors()[1], HasSubstr("settings._RetroFilterProperties._mat: "));
    EXPECT_THAT(settings->Errors()[2], HasSubstr("settings._RetroFilterProperties._colour: "));
    auto* f = dynamic_cast<FinalPostRenderFeature*>(pipeline.renderer.Features().at(0).get());
    // The feature is created despite the errors, and the passes without a material are left to
    // skip themselves.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->_scanEffectPass->scanEffectMat, nullptr);
    EXPECT_EQ(f->_retroFilterPass->mat, nullptr);
    On<RetroFilterVolume>();
    SetPicture("obj_mapCamera", Bars());
    // The scan is on by default and the retro filter was just switched on, so an empty list shows
    // that the missing materials stop them and not their switches.
    EXPECT_THAT(PassLists(Render("obj_mapCamera")), IsEmpty());
}

TEST_F(FinalPostTest, TheScanLineMovesWithScanLen) {
    Load();
    auto* scan = Profile().Add<ScanEffectVolume>(false);
    scan->ScanLen->overrideState = true;
    // A uniform dark picture, so that the brightest column can come from nothing but the scan
    // front.
    SetPicture("obj_mapCamera", Solid(width, height, {0.2f, 0.2f, 0.2f, 1}));
    auto brightestColumn = [&](float scanLen) {
        scan->ScanLen->SetValue(scanLen);
        Render("obj_mapCamera");
        auto out = Pixels("obj_mapCamera");
        int best = 0;
        float bestLuma = 0;
        // The search covers the right half of the centre row. The strict comparison keeps the
        // leftmost column when several are equally bright.
        for (int x = width / 2; x < width; ++x)
            if (Luma(out->GetPixel(x, height / 2)) > bestLuma) {
                bestLuma = Luma(out->GetPixel(x, height / 2));
                best = x;
            }
        // The plain picture has a luma of 0.2, so this fails when no front was drawn and the
        // search merely found the background.
        EXPECT_GT(bestLuma, 0.5f) << scanLen;
        return best;
    };
    // Along the centre row the front sits at ScanLen x ScanLenU screen heights from the centre.
    const int nearFront = brightestColumn(0.2f);
    const int farFront = brightestColumn(0.5f);
    // 32 is the centre column: 0.2 * 0.68 * 64 is 8.7, which puts the near front at about 40.7.
    // The far one is at about 53.8, well outside the tolerance of 2 around the near one.
    EXPECT_NEAR(nearFront, 32 + 0.2f * 0.68f * 64, 2);
    EXPECT_NEAR(farFront, 32 + 0.5f * 0.68f * 64, 2);
}

TEST_F(FinalPostTest, EachEffectChangesThePicture) {
    Load();
    struct Case {
        const char* name;
        const char* camera;
        std::function<void()> on;
        float minDifference;
    };
    const Case cases[] = {
        {"TransferStage", "obj_mapCamera",
         [&] {
             // The four values set below need their override flags, and SetAllOverridesTo sets
             // them all in one call.
             auto* v = On<TransferStageVolume>();
             v->SetAllOverridesTo(true);
             v->_WaveProgress->SetValue(0.5f);
             v->_Amplitude->SetValue(5);
             v->_WaveWidth->SetValue(0.3f);
             v->_WaveIntensity->SetValue(40);
         },
         0.02f},
        {"RetroFilter", "obj_mapCamera",
         [&] {
             auto* v = On<RetroFilterVolume>();
             v->_Intensity->overrideState = true;
             v->_Intensity->SetValue(1);
         },
         0.05f},
        {"BattleFlash", "CombatCamera",
         [&] {
             auto* v = On<BattleFlashVolume>();
             v->_Intensity->overrideState = true;
             v->_Intensity->SetValue(0.8f);
         },
         0.2f},
        {"ChineseInk", "CombatCamera", [&] { On<ChineseInkVolume>(); }, 0.1f},
    };
    for (const Case& c : cases) {
        // Drops the effect of the previous case, so that the differences do not add up.
        Profile().components.clear();
        // The scan is on by default: keep it out of the map camera's comparison.
        Profile().Add<ScanEffectVolume>(false)->Enable->overrideState = true;
        // The line above used up the pointer that Add returned, so the component is fetched again
        // as the last one in the list.
        static_cast<ScanEffectVolume*>(Profile().components.back().get())->Enable->SetValue(false);
        SetPicture(c.camera, Bars());
        Render(c.camera);
        // The reference image also goes through the pipeline, with the effect off. The difference
        // is then the effect's own, not that of the route to the target.
        auto off = Pixels(c.camera);
        c.on();
        Render(c.camera);
        auto on = Pixels(c.camera);
        EXPECT_GT(Difference(*off, *on), c.minDifference) << c.name;
    }
}

TEST_F(FinalPostTest, InkHasDarkEdgesAndFlatAreas) {
    Load();
    On<ChineseInkVolume>();
    // Two flat fields with a gradient ramp inside each, split by a vertical edge.
    auto picture = Solid(width, height, {0, 0, 0, 1});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The ramp restarts at the split: the left field runs from 0.7 to about 0.739, the
            // right one from 0.3 to about 0.339. The step of about 0.44 between columns 31 and 32
            // is the one strong edge.
            const float ramp = 0.04f * ((x % 32) / 32.0f);
            const float v = (x < 32 ? 0.7f : 0.3f) + ramp;
            picture->SetPixel(x, y, {v, v, v, 1});
        }
    picture->Apply();
    SetPicture("CombatCamera", picture);
    Render("CombatCamera");
    auto out = Pixels("CombatCamera");
    // Along the edge the ink is darker than either field.
    float edge = 1;
    // The means are taken for single columns and the darkest one is kept, so the ink line may fall
    // anywhere near the split. Rows 8 to 56 stay clear of the top and bottom borders.
    for (int x = 29; x <= 34; ++x)
        edge = std::min(edge, MeanLuma(*out, x, 8, x + 1, 56));
    // The samples keep 8 columns away from both the split and the image's sides, so the ink line
    // does not darken a field's mean.
    const float left = MeanLuma(*out, 8, 8, 24, 56);
    const float right = MeanLuma(*out, 40, 8, 56, 56);
    // The edge must be darker than the darker field. A mere blur across the split would give
    // values between the two fields and fail.
    EXPECT_LT(edge, std::min(left, right) - 0.1f);
    // Flat: the ramp inside a field is gone.
    EXPECT_NEAR(Luma(out->GetPixel(8, 30)), Luma(out->GetPixel(24, 30)), 0.02f);
}

TEST_F(FinalPostTest, TheClientsSettingsDocumentLoadsEveryEffectWithItsShaders) {
    // The document names features of other effect families too; SetUp registers just the final
    // post family.
    RegisterEffectFamilies();
    std::ifstream in(engine::Resources::Root() + "/RendererSettings.json");
    std::stringstream text;
    text << in.rdbuf();
    LoadSettings(text.str(), "RendererSettings.json");
    // An unknown key or a shader that cannot be found would be reported here, as the test with the
    // bad record shows.
    EXPECT_THAT(settings->Errors(), IsEmpty());
    EXPECT_GT(pipeline.renderer.Features().size(), 8u);
    // The map camera with nothing switched on: the grab, its clear and the scan.
    SetPicture("obj_mapCamera", Bars());
    // Contains and not an exact list, because the other features of the document add pass lists of
    // their own.
    EXPECT_THAT(PassLists(Render("obj_mapCamera")),
                ::testing::Contains("ScanEffectPass/ScanEffect Render Feature"));
}

} // namespace
