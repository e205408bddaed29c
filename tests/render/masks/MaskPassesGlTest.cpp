// The mask passes on the headless device: sizes, formats, clears and order of each
// mask, their release at the frame's clean-up, the camera rules, the missing-shader and
// missing-material messages, and the pixels each mask holds.
#include "engine/core/Log.h"
#include "engine/pipeline/CameraRenderer.h"
#include "render/framework/EffectFamily.h"
#include "render/masks/CombatToneMappingRenderFeature.h"
#include "render/masks/DepthNormalsFeature.h"
#include "render/masks/FullScreenMaskPass.h"
#include "render/masks/GameMaskRenderFeature.h"
#include "render/masks/HairRenderFeature.h"
#include "render/masks/MasksFamily.h"
#include "render/masks/RenderMaskPass.h"
#include "render/masks/ToneMappingRenderFeature.h"
#include "tests/render/support/EffectFixture.h"
#include "tests/render/support/EffectSceneObjects.h"

#include <gmock/gmock.h>

#include <tuple>

using ::testing::ElementsAre;

namespace {

// Shows a mask: copies the named temporary target into the camera target at the end
// of the camera's frame, while the mask is still allocated.
class ShowMaskPass : public engine::RenderPass {
public:
    // The blit names its source when the pass runs, so target must hold the mask's name before
    // Render. The pass records its own list, "ShowMaskPass/ShowMask", so a test that shows a mask
    // and compares PassLists has to expect that entry too.
    void Execute(engine::RenderContext& context, engine::RenderingData&) override {
        EffectPass::Record(context, "ShowMask", [&](engine::CommandBuffer* cmd) {
            cmd->Blit(engine::RenderTargetIdentifier::Temporary(target),
                      engine::RenderTargetIdentifier::Camera());
        });
    }
    std::string target;
};

// Enqueues passes built by the test itself for every camera.
class HandBuiltPasses : public engine::RendererFeature {
public:
    // Nothing to build: the passes belong to the test, which puts them into the list below.
    void Create() override {}
    // The set-up calls run before anything is queued, so a pass that needs this frame's camera
    // descriptor has it by the time it executes. Passes are queued in list order, which decides
    // between passes that share an event.
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& data) override {
        for (auto& setUp : before)
            setUp(data);
        for (engine::RenderPass* p : passes)
            renderer.EnqueuePass(p);
    }
    // The callbacks may capture the test's locals by reference, so those locals must live until
    // the last Render.
    std::vector<std::function<void(engine::RenderingData&)>> before;
    // Not owned: a pass pushed here has to outlive the renders that use it.
    std::vector<engine::RenderPass*> passes;
};

// Sets up two materials, a log capture and a scene for the tests, and lets them add hand-built
// passes beside the features loaded from settings. Tests that load settings do so before ShowMask
// or hand(), so the hand-built feature is added after the loaded ones.
class MaskPassesTest : public EffectFixture {
protected:
    // The log capture is installed last, so that the counts in the tests start after the materials
    // have been created.
    void SetUp() override {
        EffectFixture::SetUp();
        RegisterMasksFamily();
        engine::VolumeManager::Instance().Stack().Refresh();
        character = EffectMaterials::Create("resources://Shaders/Effects/BattleCharacter", nullptr);
        ground = EffectMaterials::Create("resources://Shaders/Effects/BattleGround", nullptr);
        ASSERT_TRUE(character && ground);
        log = engine::LogCapture::Install();
    }
    // Undone in reverse: the scene was built on the base fixture's device, so it goes before the
    // base class tears down.
    void TearDown() override {
        log->Uninstall();
        scene.reset();
        EffectFixture::TearDown();
    }
    // AfterRendering puts the copy behind the mask passes, so Pixels then returns the mask in
    // place of the camera's picture. There is one show object: a second call in a test would queue
    // it twice, both times with the later name.
    void ShowMask(const std::string& name) {
        show.target = name;
        show.renderPassEvent = engine::RenderPassEvent::AfterRendering;
        hand().passes.push_back(&show);
    }
    // Adds the feature on first use and returns the same one afterwards, so that passes and set-up
    // calls from different places in a test meet in one list. A test that never calls it renders
    // without the extra feature.
    HandBuiltPasses& hand() {
        if (!m_hand)
            m_hand = static_cast<HandBuiltPasses*>(pipeline.renderer.AddFeature<HandBuiltPasses>());
        return *m_hand;
    }

    // The two differ in their shader passes: character has those tagged for the masks, such as
    // "AlphaBuffer", while ground lacks that one. A mask selected by tag therefore shows the first
    // and skips the second.
    std::shared_ptr<engine::Material> character, ground;
    std::shared_ptr<engine::LogCapture> log;
    // Takes gl from the base class, which is constructed before this member.
    std::unique_ptr<EffectSceneObjects> scene = std::make_unique<EffectSceneObjects>(gl);
    ShowMaskPass show;

private:
    HandBuiltPasses* m_hand = nullptr;
};

// Both features use the same event, so their listed order decides which runs first. The size test
// pairs its cases with draws and textures by index and relies on tone mapping coming before
// combat.
constexpr const char* kToneSettings = R"({"renderers": [{"features": [
    {"type": "ToneMappingRenderFeature", "settings": {"_evt": "BeforeRenderingOpaques"}},
    {"type": "CombatToneMappingRenderFeature", "settings": {"_evt": "BeforeRenderingOpaques"}}]}]})";

// Renders one battle frame with both masks on and checks the recorded commands, then takes away
// the switch and the camera name in turn to see which passes remain.
TEST_F(MaskPassesTest, ToneMappingMasksAreAThirdOfTheBattleCameraClearedBlackAndReleasedAtCleanUp) {
    // 1334 is not divisible by three, so the expected size also shows how the division rounds.
    width = 1334;
    height = 750;
    LoadSettings(kToneSettings);
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    auto* tone = Profile().Add<ToneMappingVolume>();
    auto* combat = Profile().Add<CombatToneMappingVolume>();
    tone->SetAllOverridesTo(true);
    combat->SetAllOverridesTo(true);
    tone->Enable->SetValue(true);
    // Layer 3 here and layer 4 for combat: with different bits, a pass that read the other
    // volume's mask would fail the layerMask check.
    tone->Mask->SetValue(1u << 3);
    combat->Enable->SetValue(true);
    combat->Mask->SetValue(1u << 4);
    SetPicture("CombatCamera", Solid(width, height, {0.2f, 0.2f, 0.2f, 1}));
    const auto& frame = Render("CombatCamera");

    EXPECT_THAT(PassLists(frame), ElementsAre("ToneMappingPass/ToneMappingPass",
                                              "CombatToneMappingPass/CombatToneMappingPass"));
    struct Case {
        const char* handle;
        const char* tag;
        const char* published;
        uint32_t layers;
    };
    const Case cases[] = {{"toneMapppingMask", "AlphaBuffer", "_ToneMappingMask", 1u << 3},
                          {"combatToneMapppingMask", "CombatAlphaBuffer", "_CombatRoleMask", 1u << 4}};
    const auto draws = CommandsOf<engine::cmd::DrawRenderers>(frame);
    const auto textures = CommandsOf<engine::cmd::SetGlobalTexture>(frame);
    // Guards the indexing in the loop below: one published texture for each mask.
    ASSERT_EQ(textures.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        const auto mask = Acquired(frame, c.handle);
        // A third of the camera, rounded down: 1334 / 3 = 444.67 gives 444, and 750 / 3 gives 250.
        // The last 0 means no depth bits.
        EXPECT_EQ(mask.descriptor, (engine::TargetDescriptor{444, 250, engine::TargetFormat::Default, 0}))
            << c.handle;
        EXPECT_EQ(mask.filter, engine::TargetFilter::Bilinear);
        // The pass's draw: its own tag, no override, transparent sorting, the Mask layers.
        const auto& draw = draws[i];
        EXPECT_EQ(draw.drawing.shaderTagIds, std::vector<int>{engine::NameId::Of(c.tag)});
        // Without an override the objects draw with their own material, whose pass with this tag
        // decides what goes into the mask.
        EXPECT_EQ(draw.drawing.overrideMaterial, nullptr);
        EXPECT_EQ(draw.drawing.sorting, engine::SortingCriteria::CommonTransparent);
        EXPECT_EQ(draw.filtering.layerMask, c.layers);
        EXPECT_EQ(draw.filtering.renderQueueRange, engine::RenderQueueRange::all());
        EXPECT_EQ(engine::NameId::NameOf(textures[i].nameId), c.published);
        // The published name must point at the temporary target just drawn, not at a copy.
        EXPECT_EQ(textures[i].value, engine::RenderTargetIdentifier::Temporary(c.handle));
    }
    const auto clears = CommandsOf<engine::cmd::ClearRenderTarget>(frame);
    // One clear comes before the two of the masks, so index 1 is the first mask's.
    ASSERT_EQ(clears.size(), 3u);
    EXPECT_EQ(clears[1].color, (engine::Color{0, 0, 0, 1}));
    // Colour alone is cleared, as the target has no depth.
    EXPECT_EQ(clears[1].flags, engine::ClearColor);
    // Both masks must be released by their passes' clean-up; one held until the end of the frame
    // would be listed here.
    EXPECT_TRUE(LeftToFrameEnd(frame).empty());

    // Enable off: nothing drawn or published on the next frame; other cameras never.
    tone->Enable->SetValue(false);
    // The combat volume is still on, so its pass has to stay: the two switches are independent.
    EXPECT_THAT(PassLists(Render("CombatCamera")),
                ElementsAre("CombatToneMappingPass/CombatToneMappingPass"));
    SetPicture("obj_mapCamera", Solid(width, height, {0.2f, 0.2f, 0.2f, 1}));
    // Combat is still enabled here, so the empty list comes from the camera rule and not from a
    // switch.
    EXPECT_TRUE(PassLists(Render("obj_mapCamera")).empty());
}

// Checks by pixels what the size test checks by commands: an object reaches the mask when both its
// layer and its shader pass match.
TEST_F(MaskPassesTest, TheToneMappingMaskIsWhiteWhereAnAlphaBufferObjectIsAndBlackElsewhere) {
    LoadSettings(kToneSettings);
    auto* tone = Profile().Add<ToneMappingVolume>();
    tone->SetAllOverridesTo(true);
    tone->Enable->SetValue(true);
    tone->Mask->SetValue(1u << 3);
    ShowMask("toneMapppingMask");
    engine::Camera* camera = scene->Camera("CombatCamera", 60, 60);
    // A character on the mask's layer at the left; a ground quad without an
    // "AlphaBuffer" pass on the same layer; a character on another layer at the right.
    scene->Mesh("Hero", engine::Mesh::Quad(1, 2), character, 3, {-1, 0, 0});
    scene->Mesh("Floor", engine::Mesh::Quad(6, 0.5f), ground, 3, {0, -1.5f, 0});
    // Same mesh and material as the hero, so the layer is what keeps it out.
    scene->Mesh("Other", engine::Mesh::Quad(1, 2), character, 5, {1, 0, 0});
    Render(engine::CameraData::FromCamera(*camera));
    const auto mask = Pixels("CombatCamera");
    // Rows from the top; the hero covers about columns 19..25 and rows 19..40.
    EXPECT_GT(Luma(mask->GetPixel(22, 30)), 0.9f);
    // Column 38 mirrors column 22 about the centre, 30, just as this character at x = 1 mirrors
    // the hero at x = -1.
    EXPECT_LT(Luma(mask->GetPixel(38, 30)), 0.05f);
    EXPECT_LT(Luma(mask->GetPixel(30, 50)), 0.05f);
    EXPECT_LT(Luma(mask->GetPixel(5, 5)), 0.05f);
}

TEST_F(MaskPassesTest, TheHairMaskIsOnEveryCameraFacesFirstThenHairSharingTheDepth) {
    // The layer settings are lists of layer numbers that turn into bit masks: [6] becomes 1 << 6 =
    // 64 and [7] becomes 1 << 7 = 128.
    LoadSettings(R"({"renderers": [{"features": [{"type": "HairRenderFeature",
        "settings": {"_evt": "AfterRenderingPrePasses", "_faceLayer": [6], "_hairLayer": [7]}}]}]})");
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    ShowMask("hairMask");
    // A name that no camera rule mentions, so the mask appearing here shows that the feature does
    // not select by camera.
    engine::Camera* camera = scene->Camera("SomeUnnamedRuleCamera", 60, 60);
    // A face at the centre; hair behind it at the left half, and in front at the right.
    scene->Mesh("Face", engine::Mesh::Quad(2, 2), character, 6, {0, 0, 0});
    // Both hair quads span y from 0 to 1, so below the centre the face is alone. The depths -1, 0
    // and 1 put one in front of the face and one behind it.
    scene->Mesh("HairBack", engine::Mesh::Quad(1.5f, 1), character, 7, {-0.75f, 0.5f, 1});
    scene->Mesh("HairFront", engine::Mesh::Quad(1.5f, 1), character, 7, {0.75f, 0.5f, -1});
    const auto& frame = Render(engine::CameraData::FromCamera(*camera));

    const auto hair = Acquired(frame, "hairMask");
    // Full camera size, one channel, and 24 depth bits of its own, which the hair needs to be
    // tested against the face.
    EXPECT_EQ(hair.descriptor, (engine::TargetDescriptor{60, 60, engine::TargetFormat::R8, 24}));
    EXPECT_EQ(hair.filter, engine::TargetFilter::Point);
    const auto clears = CommandsOf<engine::cmd::ClearRenderTarget>(frame);
    ASSERT_GE(clears.size(), 2u);
    // Depth has to be cleared along with colour, or leftover depth could reject the face.
    EXPECT_EQ(clears[1].flags, engine::ClearAll);
    const auto draws = CommandsOf<engine::cmd::DrawRenderers>(frame);
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[0].drawing.shaderTagIds, std::vector<int>{engine::NameId::Of("FaceBuffer")});
    EXPECT_EQ(draws[0].filtering.layerMask, 1u << 6);
    EXPECT_EQ(draws[1].drawing.shaderTagIds, std::vector<int>{engine::NameId::Of("HairBuffer")});
    EXPECT_EQ(draws[1].filtering.layerMask, 1u << 7);
    EXPECT_EQ(draws[0].drawing.sorting, engine::SortingCriteria::CommonOpaque);
    const auto begins = CommandsOf<engine::cmd::BeginSample>(frame);
    // The face and hair draws share a single sample; two would mean that the pass had been split.
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0].name, "HairMaskPass");
    EXPECT_TRUE(LeftToFrameEnd(frame).empty());

    // Face grey, hair in front white, hair behind the face hidden by the face's depth.
    const auto mask = Pixels("SomeUnnamedRuleCamera");
    // Row 35 lies below the centre, where no hair reaches, so this is the face's grey alone.
    EXPECT_NEAR(mask->GetPixel(30, 35).r, 0.5f, 0.02f);
    EXPECT_GT(mask->GetPixel(38, 24).r, 0.95f);
    // The hair is drawn after the face, so without the shared depth it would overwrite this pixel
    // with white.
    EXPECT_NEAR(mask->GetPixel(22, 24).r, 0.5f, 0.02f);
    EXPECT_LT(mask->GetPixel(3, 3).r, 0.05f);
}

TEST_F(MaskPassesTest, DepthNormalsEncodeTheViewNormalAndDepthAndAMissingShaderBuildsNoPass) {
    // Two features of one type: the first uses its default shader, the second names one that does
    // not exist.
    LoadSettings(R"({"renderers": [{"features": [{"type": "DepthNormalsFeature"},
        {"type": "DepthNormalsFeature", "settings": {"shader": "resources://Shaders/Effects/NoSuchShader"}}]}]})");
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    // Counted before any frame is rendered, so the message comes from building the feature and not
    // from drawing. The settings themselves report no error.
    EXPECT_EQ(log->Count("DepthNormalsTextureShader not found"), 1u);
    // Index 1 is the second listed feature, the one with the missing shader; the cast relies on
    // that order.
    const auto* missing = static_cast<DepthNormalsFeature*>(pipeline.renderer.Features().at(1).get());
    EXPECT_EQ(missing->depthNormalsPass, nullptr);

    ShowMask("_CameraDepthNormalsTexture");
    engine::Camera* camera = scene->Camera("SceneCamera", 48, 48);
    // A quad facing the camera 5 units away, one tilted to face up-left, and a
    // transparent-queue object the opaque range leaves out.
    scene->Mesh("Facing", engine::Mesh::Quad(1.5f, 1.5f), character, 0, {-1, 0, 0});
    scene->Mesh("Tilted", engine::Mesh::Quad(1.5f, 1.5f), character, 0, {1, 0, 0}, {0, 45, 0});
    const auto& frame = Render(engine::CameraData::FromCamera(*camera));

    // The feature without a shader has no pass, so both prepass lists come from the first feature.
    EXPECT_THAT(PassLists(frame),
                ElementsAre("DepthNormalsPass/Render DepthNormals Prepass",
                            "DepthNormalsPass/Render DepthNormals Prepass", "ShowMaskPass/ShowMask"));
    const auto target = Acquired(frame, "_CameraDepthNormalsTexture");
    EXPECT_EQ(target.descriptor, (engine::TargetDescriptor{48, 48, engine::TargetFormat::RGBA8, 32}));
    const auto draws = CommandsOf<engine::cmd::DrawRenderers>(frame);
    const auto& draw = draws.front();
    // The tag selects which objects are drawn, while the override material supplies the shader
    // that writes normals and depth.
    EXPECT_EQ(draw.drawing.shaderTagIds, std::vector<int>{engine::NameId::Of("DepthOnly")});
    EXPECT_EQ(draw.filtering.renderQueueRange, engine::RenderQueueRange::opaque());
    EXPECT_NE(draw.drawing.overrideMaterial, nullptr);

    const auto pixels = Pixels("SceneCamera");
    const engine::Color facing = pixels->GetPixel(14, 24);
    // Facing the camera: normal (0, 0, 1) encodes to (0.5, 0.5); depth 5 of far 50.
    EXPECT_NEAR(facing.r, 0.5f, 0.02f);
    EXPECT_NEAR(facing.g, 0.5f, 0.02f);
    // Depth is split over two channels, with alpha as the fine part weighted by 1/255. For 5 / 50
    // = 0.1, b = 25/255 = 0.098 and a = 0.5 add up to 0.098 + 0.002 = 0.1.
    EXPECT_NEAR(facing.b + facing.a / 255.0f, 0.1f, 0.01f);
    // Turned about y: the normal leans sideways, x moves off 0.5, y stays.
    const engine::Color tilted = pixels->GetPixel(34, 24);
    // Compared by distance from 0.5, so the check holds whichever way the normal leans.
    EXPECT_GT(std::fabs(tilted.r - 0.5f), 0.1f);
    EXPECT_NEAR(tilted.g, 0.5f, 0.02f);
    // No object covers this corner, so it keeps the exact clear colour and needs no tolerance.
    EXPECT_EQ(pixels->GetPixel(2, 2), (engine::Color{0, 0, 0, 1}));
}

// Drives the pass directly, without its feature: one instance has a material and a set-up call,
// the other has neither. Both run in the same frame, so the broken one must not spoil the mask of
// the working one.
TEST_F(MaskPassesTest, TheFullScreenMaskDrawsTheStageAndCutsTheOccludersAndWithoutMaterialSaysSo) {
    auto* volume = Profile().Add<GameMaskVolume>();
    volume->SetAllOverridesTo(true);
    volume->GameStageLayerMask->SetValue(1u << 2);
    volume->OcclusionLayerMask->SetValue(1u << 9);
    engine::RenderTargetHandle handle;
    handle.Init("_MaskRTHandle");
    auto maskMat = EffectMaterials::Create("resources://Shaders/Effects/FullScreenMask", nullptr);
    ASSERT_TRUE(maskMat);
    FullScreenMaskPass pass(engine::RenderQueueRange::all(), engine::RenderPassEvent::BeforeRenderingOpaques,
                            maskMat);
    FullScreenMaskPass noMaterial(engine::RenderQueueRange::all(),
                                  engine::RenderPassEvent::BeforeRenderingOpaques, nullptr);
    // Called while the camera's passes are being gathered, which is where the descriptor is known;
    // the mask takes its 60 by 60 size from it. pass and handle are captured by reference and live
    // until the test returns.
    hand().before.push_back(
        [&](engine::RenderingData& data) { pass.SetUp(data.cameraData.cameraTargetDescriptor, handle); });
    hand().passes.push_back(&pass);
    // Same event and queued second, so it runs after the good mask is drawn and before ShowMask
    // copies it.
    hand().passes.push_back(&noMaterial);
    ShowMask("_MaskRTHandle");

    engine::Camera* camera = scene->Camera("CombatCamera", 60, 60);
    scene->Mesh("Stage", engine::Mesh::Quad(4, 4), ground, 2, {0, 0, 1});
    scene->Mesh("Pillar", engine::Mesh::Quad(0.8f, 4), character, 9, {0, 0, 0});
    const auto& frame = Render(engine::CameraData::FromCamera(*camera));

    // One message from the one pass without material, in one frame.
    EXPECT_EQ(log->Count("材质丢失"), 1u);
    EXPECT_EQ(Acquired(frame, "_MaskRTHandle").descriptor,
              (engine::TargetDescriptor{60, 60, engine::TargetFormat::RGBA8, 32}));
    const auto draws = CommandsOf<engine::cmd::DrawRenderers>(frame);
    ASSERT_GE(draws.size(), 2u);
    // Shader pass 0 fills the stage, then pass 1 draws the occluders over it. The order matters,
    // since the cut needs the stage's white to be there already.
    EXPECT_EQ(draws[0].drawing.overrideMaterialPassIndex, 0);
    EXPECT_EQ(draws[0].filtering.layerMask, 1u << 2);
    EXPECT_EQ(draws[1].drawing.overrideMaterialPassIndex, 1);
    EXPECT_EQ(draws[1].filtering.layerMask, 1u << 9);
    const auto mask = Pixels("CombatCamera");
    EXPECT_GT(Luma(mask->GetPixel(15, 30)), 0.95f); // stage
    // The pillar stands in front of the stage, so without the second draw this pixel would be
    // white.
    EXPECT_LT(Luma(mask->GetPixel(30, 30)), 0.05f); // pillar cut out
    EXPECT_LT(Luma(mask->GetPixel(2, 2)), 0.05f);   // nothing
}

// Feeds the copy a mask made by hand, so its result does not depend on the full-screen mask pass.
TEST_F(MaskPassesTest, TheScanMaskCopyGoesThroughItsShaderAtTheCameraSize) {
    RenderMaskPass pass(engine::RenderPassEvent::AfterRenderingTransparents);
    // The pass loads this material in its constructor; the rest of the test is pointless without
    // it.
    ASSERT_TRUE(pass.scanEffectMaskMat);
    hand().passes.push_back(&pass);
    // The stage mask: the left half set.
    auto stage = Solid(width, height, {0, 0, 0, 1});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            stage->SetPixel(x, y, {1, 1, 1, 1});
    // Uploads the pixels set above; until then the changes exist only in the texture's CPU copy.
    stage->Apply();
    engine::Shader::SetGlobalTexture("_MaskRT", stage);
    SetPicture("CombatCamera", Solid(width, height, {0.8f, 0.8f, 0.8f, 1}));
    const auto& frame = Render("CombatCamera");
    // A global texture outlives the frame, so it is reset at once, ahead of the checks, to keep it
    // from reaching later tests.
    engine::Shader::SetGlobalTexture("_MaskRT", nullptr);
    EXPECT_THAT(PassLists(frame), ElementsAre("RenderMaskPass/Render Mask Pass"));
    const auto temp = Acquired(frame, "MaskRTTemp");
    EXPECT_EQ(temp.descriptor, (engine::TargetDescriptor{64, 64}));
    EXPECT_EQ(temp.filter, engine::TargetFilter::Point);
    // The stage keeps its colour; the rest is dimmed.
    const auto pixels = Pixels("CombatCamera");
    EXPECT_NEAR(pixels->GetPixel(5, 5).r, 0.8f, 0.02f);
    // Column 58 is in the right half, where the mask is black: 0.8 * 0.35 = 0.28.
    EXPECT_NEAR(pixels->GetPixel(58, 5).r, 0.28f, 0.02f);
}

// Through the renderer: the client's settings carry the feature that builds both passes,
// so switching GameMaskVolume on reaches them on the map camera, and off leaves the frame
// without them.
TEST_F(MaskPassesTest, TheGameMaskVolumeSwitchesTheFullScreenMaskAndTheScanMaskCopyOnTheMapCamera) {
    LoadSettings(ContentSettings({"GameMaskRenderFeature"}), "RendererSettings.json");
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    auto* volume = Profile().Add<GameMaskVolume>();
    volume->SetAllOverridesTo(true);
    volume->GameStageLayerMask->SetValue(1u << 2);
    volume->OcclusionLayerMask->SetValue(1u << 9);
    // Starts switched off, so the first render gives the unmasked picture for comparison.
    volume->Enable->SetValue(false);

    // The light background matters: on black, the dimming of empty areas could not be measured.
    engine::Camera* map = scene->Camera("obj_mapCamera", 60, 60, {0, 0, -5}, {}, {0.8f, 0.8f, 0.8f, 1});
    engine::Camera* battle = scene->Camera("CombatCamera", 60, 60);
    scene->Mesh("Stage", engine::Mesh::Quad(4, 4), ground, 2, {0, 0, 1});
    scene->Mesh("Pillar", engine::Mesh::Quad(0.8f, 4), character, 9, {0, 0, 0});
    const std::vector<std::string> both = {"FullScreenMaskPass/Render FullScreenMask Pass",
                                           "RenderMaskPass/Render Mask Pass"};

    EXPECT_TRUE(PassLists(Render(engine::CameraData::FromCamera(*map))).empty());
    // Read now, because the next render on this camera draws into the same target.
    const auto plain = map->targetTexture->ReadPixels();

    volume->Enable->SetValue(true);
    // The volume is on but the camera is the battle one, so the empty list shows the camera rule
    // at work.
    EXPECT_TRUE(PassLists(Render(engine::CameraData::FromCamera(*battle))).empty());
    const auto& frame = Render(engine::CameraData::FromCamera(*map));
    EXPECT_EQ(PassLists(frame), both);
    // The same name that the scan mask test sets by hand; here the full-screen pass allocates it.
    EXPECT_EQ(Acquired(frame, "_MaskRT").descriptor,
              (engine::TargetDescriptor{60, 60, engine::TargetFormat::RGBA8, 32}));
    EXPECT_EQ(log->Count("材质丢失"), 0u);
    // The stage keeps its colour; the pillar cut out of it and the empty background
    // around it are dimmed by the scan mask copy.
    const auto masked = map->targetTexture->ReadPixels();
    for (auto [x, y, kept] : {std::tuple{15, 30, true}, {30, 30, false}, {2, 2, false}}) {
        // Compared with the same pixel of the unmasked frame, as stage, pillar and background have
        // different colours of their own.
        const float before = Luma(plain->GetPixel(x, y)), after = Luma(masked->GetPixel(x, y));
        if (kept)
            EXPECT_NEAR(after, before, 0.02f) << x << "," << y;
        else
            EXPECT_NEAR(after, before * 0.35f, 0.03f) << x << "," << y;
    }

    // Off again after having been on: no pass may linger into the next frame.
    volume->Enable->SetValue(false);
    EXPECT_TRUE(PassLists(Render(engine::CameraData::FromCamera(*map))).empty());
}

// A mask shader that is not there: one settings error naming it; the frame still draws,
// and the full-screen mask says on each frame it runs that it has no material.
TEST_F(MaskPassesTest, AGameMaskWithoutItsShaderIsNamedAndTheFrameStillDraws) {
    LoadSettings(R"({"renderers": [{"features": [{"type": "GameMaskRenderFeature", "settings": {
        "maskMat": "resources://Shaders/Effects/NoSuchMask", "CameraName": "obj_mapCamera"}}]}]})",
                 "faulty.json");
    // The message leads to the exact setting: file, renderer index, feature index with its type,
    // then the field.
    EXPECT_THAT(settings->Errors(),
                ElementsAre("faulty.json: renderers[0].features[0] (GameMaskRenderFeature).settings.maskMat: "
                            "shader asset \"resources://Shaders/Effects/NoSuchMask\" not found"));
    auto* volume = Profile().Add<GameMaskVolume>();
    volume->SetAllOverridesTo(true);
    volume->Enable->SetValue(true);
    SetPicture("obj_mapCamera", Solid(width, height, {0.6f, 0.6f, 0.6f, 1}));
    const auto& frame = Render("obj_mapCamera");
    // The full-screen pass still runs, as the message count below shows, but without a material it
    // records no list. The copy pass records its list as usual.
    EXPECT_THAT(PassLists(frame), ElementsAre("RenderMaskPass/Render Mask Pass"));
    EXPECT_EQ(log->Count("材质丢失"), 1u);
    // The pass that stops early must not leave a target acquired.
    EXPECT_TRUE(Unreleased(frame).empty());
}

} // namespace
