// The volumetric lights on the headless device: the mesh volumetric light's light
// collection (first five tagged spot lights, IsUpdate), the zoom volumetric light's
// mask, the light shafts' sizes, and the pixels each brightens.
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "render/framework/EffectFamily.h"
#include "render/showcase/BattleTestScene.h"
#include "render/volumetric/MeshVolumetricLightRenderFeature.h"
#include "render/volumetric/VolumetricFamily.h"
#include "render/volumetric/VolumetricLightTutorial.h"
#include "render/volumetric/ZoomVolumetricLightRenderFeature.h"
#include "tests/render/support/EffectFixture.h"
#include "tests/render/support/EffectSceneObjects.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Each of these documents holds a single feature, which is why MeshPass can take the feature at
// index 0.
constexpr const char* kMeshSettings = R"({"renderers": [{"features": [
    {"type": "MeshVolumetricLightRenderFeature", "settings": {"_evt": "BeforeRenderingPostProcessing",
     "_mat": "resources://Shaders/Effects/MeshVolumetricLight", "_cameraName": "CombatCamera"}}]}]})";
constexpr const char* kZoomSettings = R"({"renderers": [{"features": [
    {"type": "ZoomVolumetricLightRenderFeature", "settings": {"evt": "BeforeRenderingPostProcessing",
     "mat": "resources://Shaders/Effects/ZoomVolumetricLight",
     "maskMat": "resources://Shaders/Effects/ZoomVolumetricLightMask", "CameraName": "CombatCamera"}}]}]})";
// No camera name is given here, and the tests below use this feature with two different cameras.
constexpr const char* kTutorialSettings = R"({"renderers": [{"features": [
    {"type": "VolumetricLightTutorial", "settings": {"setting": {"passEvent": "BeforeRenderingPostProcessing",
     "shader": "resources://Shaders/Effects/VolumetricLightTutorial", "intensity": 1.5, "stepTimes": 16,
     "blurRange": 1}}}]}]})";

class VolumetricLightTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        RegisterVolumetricFamily();
        engine::VolumeManager::Instance().Stack().Refresh();
    }
    void TearDown() override {
        for (engine::GameObject* go : made)
            engine::Object::DestroyImmediate(go);
        // Tests without a scene camera draw renderers in clip space.
        engine::Graphics::SetViewProjection(engine::Matrix4x4::Identity(), engine::Matrix4x4::Identity());
        EffectFixture::TearDown();
    }

    // A spot light at p pointing along dir (world), tagged for the mesh volumetric light.
    engine::GameObject* SpotLight(engine::Vector3 p, engine::Vector3 euler, bool withLight = true,
                                  engine::Color color = {1, 1, 1, 1}) {
        auto* go = engine::GameObject::Create("Spot");
        // The tag is set even when withLight is false, which gives a tagged object without a
        // light, the case the collection has to skip.
        go->SetTag("MeshVolumetricLight");
        go->transform()->SetPosition(p);
        go->transform()->SetLocalEulerAngles(euler);
        if (withLight) {
            auto* light = go->AddComponent<engine::Light>();
            light->color = color;
            // The range sets where the cone ends: a light at y 0.8 pointing down reaches y -0.4.
            light->range = 1.2f;
            light->spotAngle = 45;
        }
        // Kept in creation order, which tests rely on when they compare collected lights with
        // entries by index.
        made.push_back(go);
        return go;
    }
    // Adds a component on every call, so call it once per test and change the returned component
    // afterwards. With all overrides on, the values set here take part in the blend.
    MeshVolumetricLightVolume* SwitchMeshOn(bool isUpdate = false) {
        auto* c = Profile().Add<MeshVolumetricLightVolume>();
        c->SetAllOverridesTo(true);
        c->Enable->SetValue(true);
        c->IsUpdate->SetValue(isUpdate);
        return c;
    }
    // The cast is unchecked, so this is valid only when the first loaded feature is the mesh
    // volumetric light. An empty feature list makes at() throw.
    MeshVolumetricLightPass& MeshPass() {
        auto* f = static_cast<MeshVolumetricLightRenderFeature*>(pipeline.renderer.Features().at(0).get());
        return *f->_meshVolumetricLightPass;
    }
    std::vector<engine::GameObject*> made;
};

TEST_F(VolumetricLightTest,
       SevenTaggedSpotLightsUploadTheFirstFiveAndAnUntaggedOrLightlessObjectTakesNoSlot) {
    LoadSettings(kMeshSettings);
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    SwitchMeshOn();
    // Created first, so it is made[0] and the first real light is made[1].
    SpotLight({0, 0, 0}, {}, false); // tagged, no light component: skipped
    // The lights stand at x 0, 0.1 and so on up to 0.6, so each one can be recognised by its
    // position in the uploaded array.
    for (int i = 0; i < 7; ++i)
        SpotLight({0.1f * i, 0.5f, 0}, {90, 0, 0});
    SetPicture("CombatCamera", Solid(width, height, {0.1f, 0.1f, 0.1f, 1}));
    const auto& frame = Render("CombatCamera");

    MeshVolumetricLightPass& pass = MeshPass();
    // Collection keeps all seven lights; the limit of five applies to the count and the arrays
    // handed to the material.
    ASSERT_EQ(pass.spotLights.size(), 7u);
    EXPECT_EQ(pass.spotLights[0].Get(), made[1]);
    EXPECT_EQ(pass.mat->GetFloat("_MeshVolumetricLightCount"), 5.0f);
    const auto& positions =
        std::get<std::vector<engine::Vector4>>(*pass.mat->Properties().Find("_MeshVolumetricLightBufferPos"));
    ASSERT_EQ(positions.size(), 5u);
    // Index 4 is the fifth light, placed at 0.1 * 4 = 0.4, which shows that the first five were
    // taken in creation order.
    EXPECT_NEAR(positions[4].x, 0.4f, 1e-5);
    EXPECT_EQ(positions[4].w, 0.0f);
    const auto& dirs =
        std::get<std::vector<engine::Vector4>>(*pass.mat->Properties().Find("_MeshVolumetricLightBufferDir"));
    EXPECT_NEAR(std::sqrt(dirs[0].x * dirs[0].x + dirs[0].y * dirs[0].y + dirs[0].z * dirs[0].z), 1.0f, 1e-5);
    EXPECT_EQ(pass.mat->GetFloat("_InnerRate"), 1.0f);

    EXPECT_THAT(PassLists(frame), ElementsAre("MeshVolumetricLightPass/MeshVolumetricLightRenderPass"));
    const auto temp = Acquired(frame, "MeshVolumetricLightRT");
    EXPECT_EQ(temp.descriptor, (engine::TargetDescriptor{64, 64, engine::TargetFormat::DefaultHDR, 0}));
    EXPECT_EQ(temp.filter, engine::TargetFilter::Bilinear);
    // The pass has to release its target itself; one left for the renderer's closing list would be
    // named here.
    EXPECT_TRUE(LeftToFrameEnd(frame).empty());
}

// The first frame collects while no light exists, and that empty result is kept. A light added
// later stays unseen until IsUpdate is switched on, when the next frame collects again and finds
// it.
TEST_F(VolumetricLightTest, LightsAreCollectedOnceUnlessIsUpdateIsOn) {
    LoadSettings(kMeshSettings);
    auto* c = SwitchMeshOn(false);
    SetPicture("CombatCamera", Solid(width, height, {0.1f, 0.1f, 0.1f, 1}));
    // No tagged light: nothing recorded inside the pass's list.
    const auto& first = Render("CombatCamera");
    EXPECT_TRUE(CommandsOf<engine::cmd::Blit>(first).empty());
    SpotLight({0, 0.5f, 0}, {90, 0, 0});
    EXPECT_TRUE(CommandsOf<engine::cmd::Blit>(Render("CombatCamera")).empty());
    // Read after the second frame: the tagged light exists by now, yet the list is still the empty
    // one from the first frame.
    EXPECT_EQ(MeshPass().spotLights.size(), 0u);

    c->IsUpdate->SetValue(true);
    Render("CombatCamera");
    EXPECT_EQ(MeshPass().spotLights.size(), 1u);
    EXPECT_EQ(MeshPass().mat->GetFloat("_MeshVolumetricLightCount"), 1.0f);
}

TEST_F(VolumetricLightTest, CameraRuleAndGuardsOfTheMeshAndZoomLights) {
    // The third feature names the same camera as the first but has no material. Since CombatCamera
    // is expected to show a single list, this feature must add none.
    LoadSettings(R"({"renderers": [{"features": [
        {"type": "MeshVolumetricLightRenderFeature", "settings": {
         "_mat": "resources://Shaders/Effects/MeshVolumetricLight", "_cameraName": "CombatCamera"}},
        {"type": "ZoomVolumetricLightRenderFeature", "settings": {
         "mat": "resources://Shaders/Effects/ZoomVolumetricLight", "CameraName": "obj_mapCamera"}},
        {"type": "MeshVolumetricLightRenderFeature", "settings": {"_cameraName": "CombatCamera"}}]}]})");
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    SpotLight({0, 0.5f, 0}, {90, 0, 0});
    struct Case {
        const char* camera;
        bool enable;
        std::vector<std::string> lists;
    };
    // Both volumes are switched together, so with enable true the camera name alone decides which
    // pass runs. The lower-case entry shows that the comparison is case-sensitive, and SceneCamera
    // matches neither name.
    const Case cases[] = {
        {"CombatCamera", false, {}},
        {"CombatCamera", true, {"MeshVolumetricLightPass/MeshVolumetricLightRenderPass"}},
        {"combatcamera", true, {}},
        {"obj_mapCamera", true, {"ZoomVolumetricLightPass/ZoomVolumetricLightRenderPass"}},
        {"SceneCamera", true, {}},
    };
    auto* mesh = SwitchMeshOn();
    auto* zoom = Profile().Add<ZoomVolumetricLightVolume>();
    zoom->SetAllOverridesTo(true);
    for (const Case& c : cases) {
        mesh->Enable->SetValue(c.enable);
        zoom->Enable->SetValue(c.enable);
        // Every camera name gets its own target; the second CombatCamera case reuses the first
        // one's, and Render copies the picture in afresh.
        SetPicture(c.camera, Solid(width, height, {0.1f, 0.1f, 0.1f, 1}));
        EXPECT_EQ(PassLists(Render(c.camera)), c.lists) << c.camera << " enable " << c.enable;
    }
}

TEST_F(VolumetricLightTest, TheMeshVolumetricLightBrightensTheConeBelowTheLightAndNothingElse) {
    LoadSettings(kMeshSettings);
    SwitchMeshOn();
    // No engine camera: world positions are clip positions. A light at the top centre
    // pointing straight down the screen.
    auto* spot = SpotLight({0, 0.8f, 0}, {}, true, {1, 0.8f, 0.4f, 1});
    // A quarter turn about x swings the light's forward axis from +z to straight down.
    spot->transform()->SetRotation(engine::Quaternion::AngleAxis(90, {1, 0, 0}));
    SetPicture("CombatCamera", Solid(width, height, {0.1f, 0.1f, 0.1f, 1}));
    Render("CombatCamera");
    const auto pixels = Pixels("CombatCamera");
    // Pixel rows run from the top. Below the light (clip y 0.5: row 16) the cone is
    // bright, fading towards its end at clip y -0.4 (row 45); beside it and past its
    // end the picture is as it was.
    EXPECT_GT(Luma(pixels->GetPixel(32, 16)), 0.4f);
    // Row 36 is at about clip y -0.13, still inside the cone but farther from the light, so it has
    // to be dimmer than row 16.
    EXPECT_GT(Luma(pixels->GetPixel(32, 16)), Luma(pixels->GetPixel(32, 36)));
    // Column 2 is at about clip x -0.92, far outside the narrow cone, so it keeps the picture's
    // 0.1.
    EXPECT_NEAR(Luma(pixels->GetPixel(2, 16)), 0.1f, 0.02f);
    // Row 58 is at about clip y -0.83, past the cone's end at -0.4.
    EXPECT_NEAR(Luma(pixels->GetPixel(32, 58)), 0.1f, 0.02f);
}

// Pixels of a row brighter than the background by more than a trace.
int LitWidth(const engine::Texture2D& image, int row, float background) {
    int n = 0;
    for (int x = 0; x < image.Width(); ++x)
        if (const engine::Color c = image.GetPixel(x, row);
            0.299f * c.r + 0.587f * c.g + 0.114f * c.b > background + 0.02f)
            ++n;
    return n;
}

TEST_F(VolumetricLightTest, AConeStartsAtItsLightDrawsItsSpotAngleAndHidesBehindTheScene) {
    LoadSettings(kMeshSettings);
    SwitchMeshOn();
    // A wide (2:1) orthographic battle camera, 50 pixels a world unit, over a dark
    // background; a 40 degree spot at (0, 0.9) pointing down.
    EffectSceneObjects scene(gl);
    engine::Camera* camera = scene.Camera("CombatCamera", 200, 100, {0, 0, -5}, {}, {0.05f, 0.05f, 0.05f, 1});
    camera->orthographic = true;
    camera->orthographicSize = 1;
    auto* spot = SpotLight({0, 0.9f, 0}, {}, true, {1, 0.9f, 0.7f, 1});
    spot->transform()->SetRotation(engine::Quaternion::AngleAxis(90, {1, 0, 0}));
    spot->GetComponent<engine::Light>()->range = 1.8f;
    spot->GetComponent<engine::Light>()->spotAngle = 40;
    const auto row = [](float worldY) { return static_cast<int>((1 - worldY) * 50); };
    Render(engine::CameraData::FromCamera(*camera));
    auto pixels = Pixels("CombatCamera");
    const float background = Luma(pixels->GetPixel(5, 5));

    // The apex is at the light: nothing above it, the cone right below it.
    EXPECT_NEAR(Luma(pixels->GetPixel(100, row(1.0f))), background, 0.01f);
    EXPECT_GT(Luma(pixels->GetPixel(100, row(0.8f))), background + 0.1f);
    // Widths half a unit and a unit below the apex give the opening angle.
    const int near = LitWidth(*pixels, row(0.4f), background),
              far = LitWidth(*pixels, row(-0.1f), background);
    const float degrees = 2 * std::atan((far - near) * 0.5f / 25.0f) * 180 / 3.14159265f;
    EXPECT_NEAR(degrees, 40, 3) << near << " and " << far << " pixels wide";
    EXPECT_NEAR(far, 2 * std::tan(20 * 3.14159265f / 180) * 50, 4);

    // A dark wall over the right half in front of the cone hides it there; behind the
    // cone it does not.
    auto wallMat = EffectMaterials::CreateOrLog("resources://Shaders/Effects/BattleCharacter");
    ASSERT_NE(wallMat, nullptr);
    wallMat->SetColor("_Color", {0.2f, 0.2f, 0.6f, 1});
    engine::MeshRenderer* wall = scene.Mesh("Wall", engine::Mesh::Quad(2, 4), wallMat, 0, {1, 0, -1});
    Render(engine::CameraData::FromCamera(*camera));
    pixels = Pixels("CombatCamera");
    const engine::Color wallColour = pixels->GetPixel(190, 50);
    const int y = row(0.2f);
    EXPECT_EQ(pixels->GetPixel(105, y), wallColour);
    EXPECT_GT(Luma(pixels->GetPixel(95, y)), background + 0.1f);
    wall->transform()->SetPosition({1, 0, 1});
    Render(engine::CameraData::FromCamera(*camera));
    pixels = Pixels("CombatCamera");
    EXPECT_GT(Luma(pixels->GetPixel(105, y)), Luma(wallColour) + 0.1f);
}

TEST_F(VolumetricLightTest, TheZoomMaskIsClearedToBlackBeforeTheLayerObjectsAndShaftsLeaveTheEmitter) {
    LoadSettings(kZoomSettings);
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    auto* zoom = Profile().Add<ZoomVolumetricLightVolume>();
    zoom->SetAllOverridesTo(true);
    zoom->Enable->SetValue(true);
    zoom->focusPower->SetValue(1.0f);
    zoom->focusDetail->SetValue(24);
    // The focus is the middle of the screen, so rays from an emitter on the right run further to
    // the right.
    zoom->focusScreenPosition->SetValue({0.5f, 0.5f});
    // Bit 8 alone is set, so the mask draw takes objects on layer 8 and no others.
    zoom->layerMask->SetValue(1u << 8);

    // A bright emitter on layer 8 at the right of the screen (clip space), and a dark
    // one on layer 0 that the mask leaves out.
    auto shader = EffectMaterials::LoadShader("resources://Shaders/Effects/BattleCharacter", nullptr);
    ASSERT_TRUE(shader);
    auto emitterMat = std::make_shared<engine::Material>(shader);
    emitterMat->SetColor("_Color", {1, 1, 1, 1});
    auto* emitter = engine::GameObject::Create("Emitter");
    emitter->SetLayer(8);
    // The quad is 0.3 wide around x 0.6, so it spans 0.45 to 0.75 in clip space, about columns 46
    // to 56 of 64.
    emitter->transform()->SetPosition({0.6f, 0, 0});
    auto* r = emitter->AddComponent<engine::MeshRenderer>();
    r->SetMesh(engine::Mesh::Quad(0.3f, 0.3f));
    r->SetMaterial(emitterMat);
    made.push_back(emitter);

    SetPicture("CombatCamera", Solid(width, height, {0.05f, 0.05f, 0.05f, 1}));
    const auto& frame = Render("CombatCamera");

    const auto mask = Acquired(frame, "ZoomVolumetricLightMask");
    EXPECT_EQ(mask.descriptor, (engine::TargetDescriptor{64, 64, engine::TargetFormat::RGBA8, 24}));
    EXPECT_EQ(mask.filter, engine::TargetFilter::Point);
    const auto clears = CommandsOf<engine::cmd::ClearRenderTarget>(frame);
    ASSERT_EQ(clears.size(), 2u);
    // The second clear belongs to the mask. Without it, rays would also stream from whatever the
    // temporary target held before.
    EXPECT_EQ(clears[1].color, (engine::Color{0, 0, 0, 1}));
    const auto draws = CommandsOf<engine::cmd::DrawRenderers>(frame);
    ASSERT_FALSE(draws.empty());
    // The frame may hold other draws from the renderer, so the pass's own draw is taken from the
    // end of the list.
    const auto& zoomDraw = draws.back();
    EXPECT_EQ(zoomDraw.filtering.layerMask, 1u << 8);
    EXPECT_EQ(zoomDraw.drawing.shaderTagIds, std::vector<int>{engine::NameId::Of("UniversalForward")});
    EXPECT_EQ(zoomDraw.drawing.sorting, engine::SortingCriteria::CommonTransparent);
    EXPECT_EQ(Acquired(frame, "ZoomVolumetricLightTempRT").descriptor, (engine::TargetDescriptor{64, 64}));
    EXPECT_TRUE(LeftToFrameEnd(frame).empty());

    // Rays stream from the emitter away from the focus: bright beyond its outer edge,
    // nothing above the focus where no emitter lies.
    const auto pixels = Pixels("CombatCamera");
    // Column 60 lies just beyond the quad's outer edge at about column 56. The picture alone gives
    // 0.05 there, so anything above 0.15 must come from the rays.
    EXPECT_GT(Luma(pixels->GetPixel(60, 32)), 0.15f);
    EXPECT_NEAR(Luma(pixels->GetPixel(32, 60)), 0.05f, 0.02f);
}

TEST_F(VolumetricLightTest, ZoomShaftsAtFullPowerKeepTheEmittersColourAndRadiateFromTheCentreByDefault) {
    LoadSettings(kZoomSettings);
    auto* zoom = Profile().Add<ZoomVolumetricLightVolume>();
    zoom->SetAllOverridesTo(true);
    zoom->Enable->SetValue(true);
    zoom->layerMask->SetValue(1u << 8);
    zoom->focusPower->SetValue(1.0f); // the strongest the shader takes; focus and detail as they default
    auto shader = EffectMaterials::LoadShader("resources://Shaders/Effects/BattleCharacter", nullptr);
    ASSERT_TRUE(shader);
    // Two warm emitters on layer 8 mirrored about the screen centre (clip space).
    auto emitterMat = std::make_shared<engine::Material>(shader);
    emitterMat->SetColor("_Color", {1, 0.45f, 0.2f, 1});
    for (float x : {-0.5f, 0.5f}) {
        auto* emitter = engine::GameObject::Create("Emitter");
        emitter->SetLayer(8);
        emitter->transform()->SetPosition({x, 0, 0});
        auto* r = emitter->AddComponent<engine::MeshRenderer>();
        r->SetMesh(engine::Mesh::Quad(0.3f, 0.3f));
        r->SetMaterial(emitterMat);
        made.push_back(emitter);
    }
    width = 128;
    height = 64;
    // The camera draws the emitters over a dark picture.
    SetPicture("CombatCamera", Solid(width, height, {0.05f, 0.05f, 0.05f, 1}));
    Render("CombatCamera");
    const auto pixels = Pixels("CombatCamera");

    // No channel reaches white anywhere, the emitters included.
    float brightest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const engine::Color c = pixels->GetPixel(x, y);
            brightest = std::max({brightest, c.r, c.g, c.b});
        }
    EXPECT_LT(brightest, 254.5f / 255);
    // Rays leave each emitter outwards, away from the centre, alike on both sides, in
    // the emitters' colour; the centre between them stays dark.
    const engine::Color left = pixels->GetPixel(16, 32), right = pixels->GetPixel(111, 32);
    EXPECT_GT(Luma(left), 0.15f);
    EXPECT_NEAR(Luma(left), Luma(right), 0.03f);
    EXPECT_GT(left.r, 1.5f * left.g);
    EXPECT_GT(left.g, left.b);
    EXPECT_NEAR(Luma(pixels->GetPixel(64, 32)), 0.05f, 0.02f);
    // Above and below the emitters (towards the top and bottom edges) no rays fall.
    EXPECT_NEAR(Luma(pixels->GetPixel(32, 4)), 0.05f, 0.02f);
    EXPECT_NEAR(Luma(pixels->GetPixel(95, 60)), 0.05f, 0.02f);
}

TEST_F(VolumetricLightTest, ZoomShaftsOnTheBattleCharactersStayBelowWhite) {
    LoadSettings(kZoomSettings);
    BattleTestScene scene = BattleTestScene::Build();
    scene.DrawInto(400, 225, gl);
    auto* zoom = Profile().Add<ZoomVolumetricLightVolume>();
    zoom->SetAllOverridesTo(true);
    zoom->Enable->SetValue(true);
    zoom->layerMask->SetValue(BattleTestScene::kRoleMask);
    zoom->focusPower->SetValue(1.0f);
    Render(engine::CameraData::FromCamera(*scene.camera));
    const auto pixels = Pixels("CombatCamera");
    for (engine::GameObject* character : scene.characters) {
        const engine::Vector3 p = scene.camera->WorldToScreenPoint(character->transform()->Position() +
                                                                   engine::Vector3{0, 0.5f, 0});
        const int cx = static_cast<int>(p.x), cy = pixels->Height() - 1 - static_cast<int>(p.y);
        float brightest = 0;
        for (int y = cy - 5; y <= cy + 5; ++y)
            for (int x = cx - 5; x <= cx + 5; ++x) {
                const engine::Color c = pixels->GetPixel(x, y);
                brightest = std::max({brightest, c.r, c.g, c.b});
            }
        EXPECT_LT(brightest, 254.5f / 255) << character->Name();
    }
    for (engine::GameObject* go : scene.objects)
        engine::Object::DestroyImmediate(go);
}

TEST_F(VolumetricLightTest, LightShaftsMarchAtHalfAndBlurAtAQuarterSizeOnCamerasWithPostProcessing) {
    // Set before SetPicture and Camera, since both read the size when called. The size also tests
    // rounding: half is 667x375, while a quarter would be 333.5x187.5 and is cut to 333x187.
    width = 1334;
    height = 750;
    LoadSettings(kTutorialSettings);
    ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    SetPicture("SceneCamera", Solid(width, height, {0.1f, 0.1f, 0.1f, 1}));
    const auto& frame = Render("SceneCamera");
    EXPECT_THAT(PassLists(frame), ElementsAre("VolumetricLightTutorialPass/VolumetricLightTutorial"));
    EXPECT_EQ(Acquired(frame, "Temp").descriptor,
              (engine::TargetDescriptor{667, 375, engine::TargetFormat::Default, 0}));
    EXPECT_EQ(Acquired(frame, "b1").descriptor,
              (engine::TargetDescriptor{333, 187, engine::TargetFormat::RGBA8, 0}));
    EXPECT_EQ(Acquired(frame, "b2").descriptor,
              (engine::TargetDescriptor{333, 187, engine::TargetFormat::RGBA8, 0}));
    // Blur ranges 0, 1, 2, 3, 4 and the newest blur ends in "b1".
    std::vector<float> ranges;
    // Other global floats may be set in the same frame, so the values are picked by name and keep
    // their recorded order.
    for (const auto& f : CommandsOf<engine::cmd::SetGlobalFloat>(frame))
        if (engine::NameId::NameOf(f.nameId) == "_BlurRange")
            ranges.push_back(f.value);
    EXPECT_THAT(ranges, ElementsAre(0, 1, 2, 3, 4));
    const auto textures = CommandsOf<engine::cmd::SetGlobalTexture>(frame);
    ASSERT_EQ(textures.size(), 1u);
    // Only one global texture is set in the whole frame, and it must be the target that holds the
    // final blur.
    EXPECT_EQ(textures[0].value, engine::RenderTargetIdentifier::Temporary("b1"));
    EXPECT_TRUE(LeftToFrameEnd(frame).empty());

    // The same camera with post-processing off must get no list at all from the pass. This render
    // comes last because frame refers to the pipeline's previous result.
    engine::CameraData noPost = Camera("SceneCamera");
    noPost.postProcessEnabled = false;
    EXPECT_TRUE(PassLists(Render(noPost)).empty());
}

TEST_F(VolumetricLightTest, LightShaftsBrightenTheDarkSideOfABrightSpot) {
    LoadSettings(kTutorialSettings);
    // A white square at the left over black (pixel rows from the top): the shafts run
    // from it away from the light (top centre), down to the left, and leave the bottom
    // right dark.
    auto picture = Solid(width, height, {0, 0, 0, 1});
    // The square covers columns 4 to 11 and rows 28 to 35. These pixels are set after Solid has
    // applied the texture, and SetPicture applies it again so that they count.
    for (int y = 28; y < 36; ++y)
        for (int x = 4; x < 12; ++x)
            picture->SetPixel(x, y, {1, 1, 1, 1});
    SetPicture("CombatCamera", picture);
    Render("CombatCamera");
    const auto pixels = Pixels("CombatCamera");
    // This block of 32 pixels lies below and to the left of the square and is black in the
    // picture, so its brightness can only come from the shafts.
    EXPECT_GT(MeanLuma(*pixels, 0, 38, 4, 46), 0.03f);
    // The bottom right corner is away from the shafts' path and has to stay almost black, which
    // rules out a general brightening of the image.
    EXPECT_LT(MeanLuma(*pixels, 56, 56, 64, 64), 0.01f);
}

} // namespace

namespace {

class LightShaftsTest : public VolumetricLightTest {
protected:
    // A white square in the middle of a black picture (rows from the top).
    void BrightSpotPicture() {
        auto picture = Solid(width, height, {0, 0, 0, 1});
        for (int y = 28; y < 36; ++y)
            for (int x = 28; x < 36; ++x)
                picture->SetPixel(x, y, {1, 1, 1, 1});
        SetPicture("CombatCamera", picture);
    }
};

TEST_F(LightShaftsTest, TwoFramesOfAStillSceneAreTheSame) {
    LoadSettings(kTutorialSettings);
    BrightSpotPicture();
    Render("CombatCamera");
    const auto first = Pixels("CombatCamera");
    Render("CombatCamera");
    const auto second = Pixels("CombatCamera");
    ASSERT_GT(MeanLuma(*first, 20, 40, 28, 48), 0.02f) << "shafts below the spot";
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += first->GetPixel(x, y) == second->GetPixel(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
}

TEST_F(LightShaftsTest, TheShaftsStreamAwayFromTheLight) {
    LoadSettings(kTutorialSettings);
    BrightSpotPicture();
    // No scene camera: world positions are clip positions. A sun at the top left, then
    // at the top right: the shafts fall below the spot on the side away from it.
    auto* sun = engine::GameObject::Create("Sun");
    made.push_back(sun);
    sun->AddComponent<engine::Light>()->type = engine::LightType::Directional;
    const auto sideways = [&](float lightX) {
        sun->transform()->SetPosition({lightX, 0.7f, 0});
        Render("CombatCamera");
        const auto pixels = Pixels("CombatCamera");
        return MeanLuma(*pixels, 40, 40, 56, 56) - MeanLuma(*pixels, 8, 40, 24, 56);
    };
    const float fromLeft = sideways(-0.7f), fromRight = sideways(0.7f);
    EXPECT_GT(fromLeft, 0.01f) << "light at the top left: shafts to the bottom right";
    EXPECT_LT(fromRight, -0.01f) << "light at the top right: shafts to the bottom left";
    EXPECT_NEAR(fromLeft, -fromRight, 0.01f);

    // Behind the camera it throws none.
    auto* camera = engine::GameObject::Create("CombatCamera");
    made.push_back(camera);
    camera->AddComponent<engine::Camera>();
    sun->transform()->SetPosition({0, 0, -20});
    Render("CombatCamera");
    const auto pixels = Pixels("CombatCamera");
    EXPECT_LT(MeanLuma(*pixels, 0, 40, 64, 64), 0.005f);
}

} // namespace
