// The shared effect pieces on the headless device: materials from shader assets (and
// the one error line of a shader that does not compile), the copy-through and the
// attachment pattern through a real frame, and the fixture's own measures.
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "render/framework/CopyShader.h"
#include "render/framework/EffectFamily.h"
#include "render/framework/TempRenderFeature.h"
#include "tests/render/support/EffectFixture.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// A pass that brightens the camera image in place through its material, and one that
// draws into a half-size R8 attachment cleared to grey, published for later draws.
class InvertPass : public engine::RenderPass {
public:
    void Execute(engine::RenderContext& context, engine::RenderingData& data) override {
        // A shader that fails to compile leaves mat null. The pass is still enqueued then, but it
        // records no list and the camera image stays as it was.
        if (!mat)
            return;
        static const int tempId = engine::NameId::Of("InvertTempRT");
        EffectPass::Record(context, "InvertPass", [&](engine::CommandBuffer* cmd) {
            // The temporary has the camera's full pixel size (64 x 64 in these tests), unlike the
            // mask's half size.
            EffectPass::CopyThrough(*cmd, tempId, data.cameraData.pixelWidth, data.cameraData.pixelHeight,
                                    mat.get());
        });
    }
    std::shared_ptr<engine::Material> mat;
};

// Depends on SetUp having been given the camera's descriptor and the handle for this frame:
// Configure sizes and clears the attachment from them, and Execute publishes it under a global
// name.
class MaskPass : public EffectAttachmentPass {
public:
    void Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) override {
        ConfigureAttachment(cmd, 2, engine::TargetFormat::R8, 0, engine::TargetFilter::Bilinear,
                            {0.5f, 0.5f, 0.5f, 1});
    }
    void Execute(engine::RenderContext& context, engine::RenderingData&) override {
        EffectPass::Record(
            context, "MaskPass",
            [&](engine::CommandBuffer* cmd) {
                // Nothing is drawn here, so the grey clear is all the attachment receives.
                cmd->SetGlobalTexture("_TestMask", attachmentHandle.Identifier());
            },
            true);
    }
};

// Owns both passes and hands the renderer raw pointers to them, so the feature has to outlive the
// frame it enqueued them for.
class ProbeEffectFeature : public engine::RendererFeature {
public:
    void Create() override {
        invert = std::make_unique<InvertPass>();
        // The material is copied into the pass here, so the settings must have filled mat before
        // Create runs; a later change to the feature's mat does not reach the pass by itself.
        invert->mat = mat;
        mask = std::make_unique<MaskPass>();
        handle.Init("_TestMaskAttachment");
    }
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& data) override {
        // The match is exact. With cameraName left empty, a camera that has a name gets neither
        // pass.
        if (data.cameraData.name != cameraName)
            return;
        // Done again for each matching camera, because the attachment's size follows that camera's
        // descriptor. The mask goes in ahead of the invert pass, and the tests expect the lists in
        // that order.
        mask->SetUp(data.cameraData.cameraTargetDescriptor, handle);
        renderer.EnqueuePass(mask.get());
        renderer.EnqueuePass(invert.get());
    }
    std::shared_ptr<engine::Material> mat;
    std::string cameraName;
    engine::RenderTargetHandle handle;
    std::unique_ptr<InvertPass> invert;
    std::unique_ptr<MaskPass> mask;
};

// Builds a one-pass shader document in which only the fragment source varies. Both assets written
// from it therefore carry the name Test/Invert, and only their addresses tell them apart in an
// error line. The vertex stage passes positions on as clip space, with no matrices to set.
std::string ShaderJson(const std::string& fragment) {
    // The additional braces round the pass make "passes" an array holding one object instead of
    // the object itself.
    nlohmann::json doc = {
        {"name", "Test/Invert"},
        {"passes",
         {{{"name", "Invert"},
           {"tags", {{"ZTest", "Always"}, {"ZWrite", "Off"}, {"Cull", "Off"}}},
           {"vertex",
            "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\n"
            "out vec2 v_uv;\nvoid main() { v_uv = a_uv; gl_Position = vec4(a_position.xy, 0.0, 1.0); }\n"},
           {"fragment", fragment}}}}};
    return doc.dump();
}

class EffectSharedTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        // Registration comes before any LoadSettings, which finds the feature by this type name;
        // the callback ties each settings key to the field it fills.
        FeatureRegistry::Register<ProbeEffectFeature>("ProbeEffectFeature",
                                                      [](ProbeEffectFeature& f, FeatureSettings& s) {
                                                          s.Material("mat", f.mat);
                                                          s.Text("cameraName", f.cameraName);
                                                      });
        fs::create_directories(root / "Shaders");
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before anything loads it.
        std::ofstream(root / "Shaders" / "Invert.shader") << ShaderJson(
            "uniform sampler2D _MainTex;\nin vec2 v_uv;\nout vec4 fragColor;\n"
            "void main() { vec4 c = texture(_MainTex, v_uv); fragColor = vec4(1.0 - c.rgb, 1.0); }\n");
        std::ofstream(root / "Shaders" / "Broken.shader")
            << ShaderJson("out vec4 fragColor;\nvoid main() { fragColor = vec4(undefinedThing, 1.0); }\n");
        engine::Resources::SetRoot(root.path().string());
        // Materials are shared by address, so one cached earlier under the same address could
        // stand in for the asset just written.
        EffectMaterials::ClearCache();
    }
    void TearDown() override {
        EffectMaterials::ClearCache();
        EffectFixture::TearDown();
    }
    kestrel::test::TempDir root{"kestrel-effects"};
};

TEST_F(EffectSharedTest, AMaterialFromAShaderAssetDrawsThroughTheCopyThrough) {
    LoadSettings(R"({"renderers": [{"features": [{"type": "ProbeEffectFeature",
        "settings": {"mat": "resources://Shaders/Invert", "cameraName": "CombatCamera"}}]}]})");
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    SetPicture("CombatCamera", Solid(width, height, {0.2f, 0.6f, 1.0f, 1}));
    const auto& frame = Render("CombatCamera");

    // The picture's 0.2, 0.6, 1.0 inverts to 0.8, 0.4, 0.0; a pass that merely copied would leave
    // green at 0.6.
    const engine::Color c = Pixels("CombatCamera")->GetPixel(10, 10);
    EXPECT_NEAR(c.r, 0.8f, 2.0 / 255);
    EXPECT_NEAR(c.g, 0.4f, 2.0 / 255);
    EXPECT_NEAR(c.b, 0.0f, 2.0 / 255);
    EXPECT_THAT(PassLists(frame), ElementsAre("MaskPass/MaskPass", "InvertPass/InvertPass"));

    // The attachment: half size, R8, cleared to grey, released by the pass's clean-up;
    // the copy target is released by its own list.
    const auto mask = Acquired(frame, "_TestMaskAttachment");
    EXPECT_EQ(mask.descriptor, (engine::TargetDescriptor{32, 32, engine::TargetFormat::R8, 0}));
    EXPECT_EQ(mask.filter, engine::TargetFilter::Bilinear);
    const auto clears = CommandsOf<engine::cmd::ClearRenderTarget>(frame);
    ASSERT_EQ(clears.size(), 2u); // the camera's own setup (nothing), then the mask
    EXPECT_EQ(clears[1].flags, engine::ClearColor);
    EXPECT_EQ(clears[1].color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Acquired(frame, "InvertTempRT").descriptor, (engine::TargetDescriptor{64, 64}));
    // No target waits for the end of the frame to be released, and the pool count below confirms
    // that none is still held.
    EXPECT_TRUE(LeftToFrameEnd(frame).empty());
    EXPECT_EQ(gl.Pool().InUse(), 0);
    EXPECT_EQ(gl.Samples().size(), 1u);

    // Another camera gets neither pass.
    SetPicture("SceneCamera", Solid(width, height, {0.2f, 0.6f, 1.0f, 1}));
    EXPECT_TRUE(PassLists(Render("SceneCamera")).empty());
}

TEST_F(EffectSharedTest, AShaderThatDoesNotCompileIsOneErrorLineAndItsPassRecordsNothing) {
    // Installed before the settings load, since the error is logged during that load.
    auto log = engine::LogCapture::Install();
    LoadSettings(R"({"renderers": [{"features": [{"type": "ProbeEffectFeature",
        "settings": {"mat": "resources://Shaders/Broken", "cameraName": "CombatCamera"}}]}]})");
    ASSERT_EQ(settings->Errors().size(), 1u);
    const std::string error = settings->Errors()[0];
    EXPECT_THAT(error,
                HasSubstr("test-settings.json: renderers[0].features[0] (ProbeEffectFeature).settings.mat: "
                          "shader Test/Invert (resources://Shaders/Broken): pass \"Invert\" fragment stage"));
    EXPECT_THAT(error, HasSubstr("undefinedThing"));
    // A driver's compile log can span several lines; the reported error has to be a single one.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(log->Texts(engine::LogLevel::Error), std::vector<std::string>{error});

    SetPicture("CombatCamera", Solid(width, height, {0.2f, 0.6f, 1.0f, 1}));
    const auto& frame = Render("CombatCamera");
    EXPECT_THAT(PassLists(frame), ElementsAre("MaskPass/MaskPass"));
    // Green is still 0.6, not the inverted 0.4, so the image passed through untouched.
    EXPECT_NEAR(Pixels("CombatCamera")->GetPixel(3, 3).g, 0.6f, 2.0 / 255);
}

TEST_F(EffectSharedTest, MaterialsAreSharedByAddressWithinADocument) {
    CopyShader::Get(); // known to the engine by name
    LoadSettings(R"({"renderers": [{"features": [
        {"type": "ProbeEffectFeature", "settings": {"mat": "resources://Shaders/Invert"}},
        {"type": "ProbeEffectFeature", "settings": {"mat": "resources://Shaders/Invert"}},
        {"type": "ProbeEffectFeature", "settings": {"mat": "Custom/CopyRT"}}]}]})");
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    const auto& f = pipeline.renderer.Features();
    // Features keep the document's order, so index i is the i-th entry; the reference cast throws
    // if an entry has another type.
    auto mat = [&](size_t i) { return dynamic_cast<ProbeEffectFeature&>(*f[i]).mat; };
    // Compares pointers: both features hold the same material object, so a property set through
    // one shows in the other.
    EXPECT_EQ(mat(0), mat(1));
    ASSERT_NE(mat(2), nullptr);
    EXPECT_EQ(mat(2)->GetShader()->Name(), "Custom/CopyRT");
}

TEST_F(EffectSharedTest, SizesAndIdsOfThePassHelpers) {
    struct Case {
        int size, divisor, expected;
    };
    // Division rounds down (1334 / 4 gives 333, 333 / 2 gives 166) but the result never drops
    // below 1 here, as 1 / 2 shows, and a divisor of 0 leaves the size unchanged.
    for (const Case& c : {Case{1334, 4, 333}, Case{333, 2, 166}, Case{750, 3, 250}, Case{6, 4, 1},
                          Case{1, 2, 1}, Case{100, 0, 100}})
        EXPECT_EQ(EffectPass::Reduced(c.size, c.divisor), c.expected) << c.size << "/" << c.divisor;
    const auto ids = EffectPass::NumberedIds("_DownSampleRTId", 2);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(engine::NameId::NameOf(ids[0]), "_DownSampleRTId0");
    EXPECT_EQ(engine::NameId::NameOf(ids[1]), "_DownSampleRTId1");
}

TEST_F(EffectSharedTest, FixtureMeasuresTellABlurFromACopy) {
    // One-pixel cells alternate black and white, giving full contrast and a mean of one half. A
    // blur would pull the contrast towards the 0 of the solid picture while the mean stayed near
    // 0.5.
    auto board = Checkerboard(8, 8, 1);
    EXPECT_FLOAT_EQ(Contrast(*board), 1.0f);
    EXPECT_FLOAT_EQ(MeanLuma(*board), 0.5f);
    EXPECT_FLOAT_EQ(Contrast(*Solid(4, 4, {0.3f, 0.3f, 0.3f, 1})), 0.0f);
    // Restricted to the single pixel at the origin, which is a white cell, so the mean is 1 and
    // not the board's 0.5.
    EXPECT_NEAR(MeanLuma(*board, 0, 0, 1, 1), 1.0f, 1e-6);
}

} // namespace
