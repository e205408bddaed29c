// Map lights and the light effect through the client's renderer-settings document on the
// headless device: camera rules, targets and order in the frame dump, the light upload's
// arithmetic, IsChangeMap, the 50-light limit, and what the shaders draw.
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Shader.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/effects/EffectFamilies.h"
#include "render/framework/EffectMaterials.h"
#include "render/lights/LightEffectRenderFeature.h"
#include "render/lights/MapAddLightsRenderFeature.h"
#include "tests/render/support/EffectFixture.h"
#include "tests/render/support/EffectSceneObjects.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The flags and anything else not set here keep the defaults of AddLightsData, which the upload
// test relies on for UseLight.
std::shared_ptr<AddLightsData> Light(engine::Vector3 pos, float range, engine::Color color = {1, 1, 1, 1}) {
    auto l = std::make_shared<AddLightsData>();
    l->Pos = pos;
    l->Range = range;
    l->Smoothness = 0.5f;
    l->color = color;
    return l;
}

// Drives both light features through real frames. SetUp loads them from the settings document,
// switches the others off and puts one light on a map of one by one unit. Tests then change the
// volume parameters or the stack's component, render, and look at the recorded commands, the
// material values or the pixels.
class LightsTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        RegisterEffectFamilies();
        EffectMaterials::ClearCache();
        // The source is static and the lambda holds this fixture, so TearDown has to replace it
        // before the fixture goes away. It reads rootScale at the time of the call, which lets a
        // test change the scale between two frames; an empty value stands for a client without a
        // root.
        MapAddLightsPass::SetRootScaleSource([this]() -> std::optional<float> { return rootScale; });
        LoadSettings(ContentSettings({"MapAddLightsRenderFeature", "LightEffectRenderFeature"}),
                     "RendererSettings.json");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointers set below without checking them again.
        ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
        for (auto& f : pipeline.renderer.Features()) {
            // The document carries every family's effects; these tests look at the lights alone.
            f->isActive = false;
            // The assignment inside the brackets keeps the typed pointer for the tests, and the
            // same statement switches the feature back on.
            if (auto* m = dynamic_cast<MapAddLightsRenderFeature*>(f.get()))
                (mapLights = m)->isActive = true;
            if (auto* l = dynamic_cast<LightEffectRenderFeature*>(f.get()))
                (lightEffect = l)->isActive = true;
        }
        ASSERT_NE(mapLights, nullptr);
        ASSERT_NE(lightEffect, nullptr);
        light = Profile().Add<LightEffectVolume>();
        light->Enable->SetValue(true);
        lights = Profile().Add<MapAddLightsVolume>();
        lights->Enable->SetValue(true);
        // In the half-size texture of 32 x 32 pixels this light lies at pixel (8, 16), with a
        // range of 0.15 x 32 = 4.8 pixels.
        lights->AddLightParams->SetValue({Light({0.25f, 0.5f, 0}, 0.15f)});
        // Set on the stack's component and not on the profile's, because this is where the pass
        // takes the map size from.
        Stack()->MapSize = {1, 1};
        // Mid grey leaves room both ways, so brightening and darkening both show.
        SetPicture("obj_mapCamera", Solid(width, height, {0.5f, 0.5f, 0.5f, 1}));
    }
    void TearDown() override {
        MapAddLightsPass::SetRootScaleSource({});
        EffectFixture::TearDown();
    }
    // The map camera framing the map's world square [0, 1] x [0, 1], where the lights of
    // these tests lie (a map unit is one world unit at a root scale of 1).
    engine::CameraData MapCamera() const {
        // An orthographic size of 0.5 is half the view's height, so the square picture spans
        // exactly one world unit around (0.5, 0.5).
        engine::CameraData c = Camera("obj_mapCamera");
        c.orthographic = true;
        c.orthographicSize = 0.5f;
        c.position = {0.5f, 0.5f, -1};
        return c;
    }
    const engine::CameraFrame& RenderMap() { return Render(MapCamera()); }
    // The blended component that the passes read, as opposed to the profile's component in lights.
    // MapSize and IsChangeMap are run-time state and live here; parameters such as AddLightParams
    // are set on the profile.
    MapAddLightsVolume* Stack() {
        return engine::VolumeManager::Instance().Stack().GetComponent<MapAddLightsVolume>();
    }
    // Gives null when the global is unset or is not a render texture. The targets are back in the
    // pool once a frame has ended, so read them before rendering the next one.
    std::shared_ptr<engine::Texture2D> GlobalTexturePixels(const std::string& name) {
        auto rt =
            std::dynamic_pointer_cast<engine::RenderTexture>(engine::Shader::Globals().GetTexture(name));
        return rt ? rt->ReadPixels() : nullptr;
    }

    std::optional<float> rootScale = 1.0f;
    MapAddLightsRenderFeature* mapLights = nullptr;
    LightEffectRenderFeature* lightEffect = nullptr;
    LightEffectVolume* light = nullptr;
    MapAddLightsVolume* lights = nullptr;
};

TEST_F(LightsTest, OnTheMapCameraTheLightsComeBeforeTheLightEffectWithTheirTargets) {
    const auto& frame = RenderMap();
    // The order matters because the light effect takes the lights texture as an input.
    EXPECT_THAT(PassLists(frame),
                ElementsAre("MapAddLightsPass/MapAddLightsRenderPass", "LightEffectPass/Render Light Pass"));

    const auto mask = Acquired(frame, "_MapAddLightsMask");
    // Half the camera's 64 x 64 in both directions, with no depth buffer.
    EXPECT_EQ(mask.descriptor, (engine::TargetDescriptor{32, 32, engine::TargetFormat::R8, 0}));
    EXPECT_EQ(mask.filter, engine::TargetFilter::Bilinear);
    const auto clears = CommandsOf<engine::cmd::ClearRenderTarget>(frame);
    ASSERT_EQ(clears.size(), 2u);
    // White means uncovered. A cloud draws dark over it, and the lights under the dark part
    // vanish.
    EXPECT_EQ(clears[1].color, (engine::Color{1, 1, 1, 1}));
    const auto lightsRT = Acquired(frame, "MapAddLightsTempRT");
    EXPECT_EQ(lightsRT.descriptor, (engine::TargetDescriptor{32, 32, engine::TargetFormat::R11G11B10F, 0}));
    EXPECT_EQ(lightsRT.filter, engine::TargetFilter::Bilinear);
    EXPECT_EQ(Acquired(frame, "LightEffectRTTemp").descriptor, (engine::TargetDescriptor{64, 64}));

    // The clouds of the component's Mask layers, through the mask material, back to front.
    const auto draws = CommandsOf<engine::cmd::DrawRenderers>(frame);
    // Looks the draw up by its shader tag, so other renderer draws in the frame do not disturb the
    // check.
    const auto cloudDraw = std::find_if(draws.begin(), draws.end(), [](const auto& d) {
        return d.drawing.shaderTagIds == std::vector<int>{engine::NameId::Of("MapCloud")};
    });
    ASSERT_NE(cloudDraw, draws.end());
    EXPECT_EQ(cloudDraw->drawing.overrideMaterial, mapLights->maskMat.get());
    EXPECT_EQ(cloudDraw->drawing.sorting, engine::SortingCriteria::CommonTransparent);
    EXPECT_EQ(cloudDraw->filtering.renderQueueRange, engine::RenderQueueRange::transparent());
    // The fixture sets no Mask layers, so the filter lets no object through; the draw is recorded
    // all the same.
    EXPECT_EQ(cloudDraw->filtering.layerMask, 0u);
    EXPECT_EQ(cloudDraw->filtering.renderingLayerMask, 0xFFFFFFFFu);

    // Collects the global textures of the whole frame in order, as "name=target". The exact match
    // below also proves that the light effect publishes none of its own this way.
    std::vector<std::string> published;
    for (const auto& g : CommandsOf<engine::cmd::SetGlobalTexture>(frame))
        published.push_back(engine::NameId::NameOf(g.nameId) + "=" + engine::ToString(g.value));
    EXPECT_THAT(published,
                ElementsAre("_MapLightsMask=" +
                                engine::ToString(engine::RenderTargetIdentifier::Temporary(mask.nameId)),
                            "_MapLightsTexture=" + engine::ToString(engine::RenderTargetIdentifier::Temporary(
                                                       "MapAddLightsTempRT"))));
    // The lights texture lives to the end of the camera's frame; the mask goes in the
    // pass's clean-up, the light effect's copy at once.
    EXPECT_THAT(LeftToFrameEnd(frame), ElementsAre("MapAddLightsTempRT"));
    // Once the frame is over the pass must not hold on to a temporary target that the pool has
    // taken back.
    EXPECT_EQ(mapLights->_mapAddLightsPass->attachmentHandle, engine::RenderTargetHandle::CameraTarget());
    EXPECT_EQ(gl.Pool().InUse(), 0);
}

TEST_F(LightsTest, CameraRulesAndSwitches) {
    struct Case {
        const char* camera;
        bool lightEffect, mapLights;
        std::vector<std::string> passes;
    };
    const std::string lightsPass = "MapAddLightsPass/MapAddLightsRenderPass";
    const std::string effectPass = "LightEffectPass/Render Light Pass";
    for (const Case& c : {
             Case{"obj_mapCamera", true, true, {lightsPass, effectPass}},
             Case{"CombatCamera", true, true, {}},
             Case{"SceneCamera", true, true, {}},
             Case{"obj_mapCamera", true, false, {effectPass}},
             // A disabled light effect also stops the map lights.
             Case{"obj_mapCamera", false, true, {}},
         }) {
        // Both switches are set in each round, since the volumes are shared and keep the values of
        // the round before.
        light->Enable->SetValue(c.lightEffect);
        lights->Enable->SetValue(c.mapLights);
        SetPicture(c.camera, Solid(width, height, {0.5f, 0.5f, 0.5f, 1}));
        const auto& frame = Render(c.camera);
        EXPECT_EQ(PassLists(frame), c.passes) << c.camera << " " << c.lightEffect << c.mapLights;
        // At most the lights texture may live to the end of the frame; where the map lights do not
        // run, nothing does.
        EXPECT_TRUE(LeftToFrameEnd(frame).size() <= 1) << c.camera;
    }
    // No lights: the map-lights pass records nothing (no mask content, no lights texture)
    // and the light effect neutralises its map-light inputs.
    lights->Enable->SetValue(true);
    // The last case left the light effect off. With both effects on again, the empty list is the
    // one reason left for the map-lights pass to stay out.
    light->Enable->SetValue(true);
    lights->AddLightParams->SetValue({});
    const auto& frame = RenderMap();
    EXPECT_THAT(PassLists(frame), ElementsAre(effectPass));
    for (const auto& g : CommandsOf<engine::cmd::GetTemporaryRT>(frame))
        EXPECT_EQ(engine::NameId::NameOf(g.nameId), "LightEffectRTTemp");
    // The material outlives the frame and was used with map lights in the first case, so these
    // values have to be written back. Were they just left alone, the picture would keep the look
    // of lights that are gone.
    EXPECT_FLOAT_EQ(lightEffect->lightMat->GetFloat("_UseMapLights"), 0);
    EXPECT_FLOAT_EQ(lightEffect->lightMat->GetFloat("_Saturation"), 1);
    EXPECT_FLOAT_EQ(lightEffect->lightMat->GetFloat("_Contrast"), 0);
    EXPECT_EQ(lightEffect->lightMat->GetColor("_DarkCol"), (engine::Color{0, 0, 0, 1}));
}

// Positions are multiplied by k = 780 x root scale, the map size by the root scale alone. At a
// scale of 0.5, k is 390, so (10, 20) becomes (3900, 7800) while a map of 100 x 50 becomes 50 x
// 25. The third case uses a scale of about 1 / 780, where k is 1 and positions pass through
// unchanged.
TEST_F(LightsTest, TheLightUploadScalesPositionsByKAndTheMapSizeByTheRootScale) {
    struct Case {
        float rootScale;
        engine::Vector3 pos;
        engine::Vector2 mapSize;
        engine::Vector4 position;
        float mapSizeX, mapSizeY;
    };
    for (const Case& c : {
             Case{1.0f, {10, 20, 0}, {100, 50}, {7800.0f, 15600.0f, 0, 0}, 100, 50},
             Case{0.5f, {10, 20, 0}, {100, 50}, {3900.0f, 7800.0f, 0, 0}, 50, 25},
             Case{0.001282051f,
                  {1, -2, 3},
                  {1334, 750},
                  {1, -2, 3, 0},
                  1334 * 0.001282051f,
                  750 * 0.001282051f},
         }) {
        rootScale = c.rootScale;
        // Four different channel values, so that swapped channels would show.
        auto l = Light(c.pos, 7, {0.1f, 0.2f, 0.3f, 0.4f});
        // UseBGLightMap is left alone and must arrive as 0. UseLight is not set here either, yet
        // arrives as 1, so that one comes from its default.
        l->UseLightMap = true;
        l->UseEnvironmentLight = true;
        lights->AddLightParams->SetValue({l});
        Stack()->MapSize = c.mapSize;
        // A frame lowers this flag, so it has to be raised for each case; otherwise the later
        // cases would still see the first one's arrays.
        Stack()->IsChangeMap = true;
        RenderMap();
        const engine::Material& m = *mapLights->mat;
        const auto positions = m.Properties().GetVectorArray("_AdditionalLightsBufferPos");
        // The arrays have 50 slots however many lights there are. Unused slots are zero, and
        // addLightsCount tells how many count.
        ASSERT_EQ(positions.size(), 50u);
        // The tolerance grows with the value, as float precision does: about 0.0157 at 15600, but
        // close to 0.0001 at 1.
        EXPECT_NEAR(positions[0].x, c.position.x, std::fabs(c.position.x) * 1e-6 + 1e-4) << c.rootScale;
        EXPECT_NEAR(positions[0].y, c.position.y, std::fabs(c.position.y) * 1e-6 + 1e-4) << c.rootScale;
        EXPECT_NEAR(positions[0].z, c.position.z, 1e-3) << c.rootScale;
        EXPECT_EQ(positions[1], (engine::Vector4{0, 0, 0, 0}));
        EXPECT_FLOAT_EQ(m.GetFloat("_MapSizeX"), c.mapSizeX);
        EXPECT_FLOAT_EQ(m.GetFloat("_MapSizeY"), c.mapSizeY);
        EXPECT_EQ(m.GetInt("addLightsCount"), 1);
        EXPECT_EQ(m.Properties().GetVectorArray("_AdditionalLightsBufferColor")[0],
                  (engine::Vector4{0.1f, 0.2f, 0.3f, 0.4f}));
        EXPECT_THAT(m.Properties().GetFloatArray("_AdditionalLightsBufferRange"), ::testing::SizeIs(50));
        EXPECT_FLOAT_EQ(m.Properties().GetFloatArray("_AdditionalLightsBufferRange")[0], 7);
        EXPECT_FLOAT_EQ(m.Properties().GetFloatArray("_AdditionalLightsBufferUseLightMap")[0], 1);
        EXPECT_FLOAT_EQ(m.Properties().GetFloatArray("_AdditionalLightsBufferUseBGLightMap")[0], 0);
        EXPECT_FLOAT_EQ(m.Properties().GetFloatArray("_AdditionalLightsBufferUseLight")[0], 1);
        EXPECT_FLOAT_EQ(m.Properties().GetFloatArray("_AdditionalLightsBufferUseEnvironmentLight")[0], 1);
        EXPECT_FLOAT_EQ(mapLights->lightMat->GetFloat("_UseMapLights"), 1);
        // The pass lowers the flag itself after taking the change.
        EXPECT_FALSE(Stack()->IsChangeMap);
    }
    EXPECT_NEAR(MapAddLightsPass::LightScale(1.0f), 780.0f, 0.01f);
}

TEST_F(LightsTest, LightsUploadOnceAndAgainOnlyWhenIsChangeMapIsRaised) {
    // A fresh stack starts with the flag up, so the first frame uploads without any help from the
    // client.
    EXPECT_TRUE(Stack()->IsChangeMap);
    RenderMap();
    EXPECT_TRUE(mapLights->_mapAddLightsPass->IsInit);
    EXPECT_FALSE(Stack()->IsChangeMap);
    // A copy, taken before the next frame, to compare the material with later.
    const auto first = mapLights->mat->Properties().GetVectorArray("_AdditionalLightsBufferPos")[0];

    lights->AddLightParams->SetValue({Light({0.75f, 0.5f, 0}, 0.15f)});
    RenderMap();
    // The new list is in the volume but the flag is down, so the old position stays. Nothing was
    // recomputed, hence the exact comparison.
    EXPECT_EQ(mapLights->mat->Properties().GetVectorArray("_AdditionalLightsBufferPos")[0], first);

    Stack()->IsChangeMap = true;
    RenderMap();
    EXPECT_NEAR(mapLights->mat->Properties().GetVectorArray("_AdditionalLightsBufferPos")[0].x,
                0.75f * 780.0f, 0.1f);

    // Without the client's root the upload is skipped; the flags still move on.
    rootScale.reset();
    lights->AddLightParams->SetValue({Light({0.1f, 0.1f, 0}, 0.15f)});
    Stack()->IsChangeMap = true;
    RenderMap();
    EXPECT_FALSE(Stack()->IsChangeMap);
    EXPECT_NEAR(mapLights->mat->Properties().GetVectorArray("_AdditionalLightsBufferPos")[0].x,
                0.75f * 780.0f, 0.1f);
}

TEST_F(LightsTest, ALightListOverFiftyIsCutWithOneWarning) {
    auto log = engine::LogCapture::Install();
    std::vector<std::shared_ptr<AddLightsData>> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(Light({0.01f * i, 0.5f, 0}, 0.05f));
    // The cut happens when the value is set, not when it is drawn, so the volume never holds more
    // than 50 lights and the upload's arrays cannot be overrun.
    lights->AddLightParams->SetValue(many);
    EXPECT_EQ(lights->AddLightParams->Value().size(), 50u);
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"AddLightParams: 60 lights, the first 50 are kept"});
    Stack()->IsChangeMap = true;
    RenderMap();
    EXPECT_EQ(mapLights->mat->GetInt("addLightsCount"), 50);

    // In the settings document: named by file and entry; the other entries still load.
    log->Clear();
    nlohmann::json doc = {{"volume", nlohmann::json::array()}};
    nlohmann::json list = nlohmann::json::array();
    // One light over the limit, the smallest list that gets cut.
    for (int i = 0; i < 51; ++i)
        list.push_back({{"Pos", {i, 0, 0}}, {"Range", 1}});
    doc["volume"].push_back(
        {{"type", "MapAddLightsVolume"}, {"parameters", {{"AddLightParams", {{"value", list}}}}}});
    // Position with two numbers instead of three. The braces decide the JSON: a list of pairs that
    // start with a text becomes an object, any other list an array, so this value is an array
    // holding one object.
    doc["volume"].push_back({{"type", "MapAddLightsVolume"},
                             {"parameters", {{"AddLightParams", {{"value", {{{"Pos", {1, 2}}}}}}}}}});
    doc["volume"].push_back(
        {{"type", "LightEffectVolume"}, {"parameters", {{"_DarkIntensity", {{"value", 0.5}}}}}});
    auto read = RendererSettings::Parse(doc.dump(), "lights.json");
    auto profile = read.VolumeProfile();
    // A list that is too long is reported but its component stays, cut to 50. A malformed position
    // costs the whole component. That leaves entries 0 and 2.
    ASSERT_EQ(profile->components.size(), 2u);
    EXPECT_EQ(profile->Get<MapAddLightsVolume>()->AddLightParams->Value().size(), 50u);
    EXPECT_THAT(
        read.Errors(),
        ElementsAre(
            "lights.json: volume[0] (MapAddLightsVolume): AddLightParams: 51 lights, the first 50 are kept",
            "lights.json: volume[1].parameters.AddLightParams: [0].Pos: expected 3 numbers"));
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning).size(), 1u);
}

TEST_F(LightsTest, TheLightsTextureIsBrightAtALightAndDarkFarFromIt) {
    RenderMap();
    auto texture = GlobalTexturePixels("_MapLightsTexture");
    ASSERT_NE(texture, nullptr);
    // The pixel positions below are fixed numbers that hold for a width of 32, so another size has
    // to stop the test here.
    ASSERT_EQ(texture->Width(), 32);
    // The light sits at a quarter of the width, half the height; the texture is half size.
    const float atLight = Luma(texture->GetPixel(8, 16));
    // Pixel 28 is 20 pixels from the light, over four times its range of 4.8 pixels.
    const float farAway = Luma(texture->GetPixel(28, 16));
    EXPECT_GT(atLight, 0.8f);
    EXPECT_LT(farAway, 0.02f);
    // Half-way out of its range it is between the two.
    const float halfWay = Luma(texture->GetPixel(8 + 2, 16));
    EXPECT_GT(halfWay, farAway);
    EXPECT_LT(halfWay, atLight);
}

// The half-size lights texture around a world point seen by the camera: the light's
// centre pixel and how far its brightness stays over half the centre's along x and y.
struct LightSpot {
    int x = 0, y = 0;
    float centre = 0;
    // Whole pixels past the centre, counted towards greater x and y; 0 when the very next pixel is
    // already at half brightness or less.
    int radiusX = 0, radiusY = 0;
};
LightSpot Measure(const engine::Texture2D& texture, const engine::Camera& camera, engine::Vector3 world) {
    const engine::Vector3 v = camera.WorldToViewportPoint(world);
    LightSpot s;
    s.x = static_cast<int>(v.x * static_cast<float>(texture.Width()));
    // Viewport y runs upwards and texture rows run downwards, so the row is flipped: at a height
    // of 96, y = 0.5 gives 95 - 48 = 47.
    s.y = texture.Height() - 1 - static_cast<int>(v.y * static_cast<float>(texture.Height()));
    const auto luma = [&](int x, int y) {
        // Zero outside the texture ends both loops at the edge. A black centre ends them at once,
        // because 0 is not greater than 0.
        if (x < 0 || y < 0 || x >= texture.Width() || y >= texture.Height())
            return 0.0f;
        const engine::Color c = texture.GetPixel(x, y);
        return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    };
    s.centre = luma(s.x, s.y);
    while (luma(s.x + s.radiusX + 1, s.y) > 0.5f * s.centre)
        ++s.radiusX;
    while (luma(s.x, s.y + s.radiusY + 1) > 0.5f * s.centre)
        ++s.radiusY;
    return s;
}

TEST_F(LightsTest, ALightStaysOnItsMapPositionUnderPanAndZoomAndIsRound) {
    // A wide map camera (2:1): a light measured in screen UV would be twice as wide as tall.
    EffectSceneObjects scene(gl);
    // The same camera object gives the frame its view and Measure its projection, so the expected
    // pixel follows each pan and zoom.
    engine::Camera* camera = scene.Camera("obj_mapCamera", 384, 192, {1, 1, -5});
    camera->orthographic = true;
    rootScale = 0.5f;
    // Map position (3, 2) at a root scale of 0.5 is world (1.5, 1); a range of one map
    // unit is half a world unit.
    const engine::Vector3 world{1.5f, 1.0f, 0};
    lights->AddLightParams->SetValue({Light({3, 2, 0}, 1.0f)});
    Stack()->MapSize = {8, 4};
    // Raised once for all three views. The first frame lowers it, so the later views draw with the
    // same uploaded light, and its shift on the screen must come from the camera alone.
    Stack()->IsChangeMap = true;

    struct View {
        engine::Vector3 position;
        float size;
    };
    std::optional<LightSpot> previous;
    // The second view pans at the same zoom; the third moves again and halves the size, which
    // doubles the zoom.
    for (const View& view :
         {View{{1, 1, -5}, 1.0f}, View{{2.2f, 0.6f, -5}, 1.0f}, View{{1.5f, 0.9f, -5}, 0.5f}}) {
        camera->transform()->SetPosition(view.position);
        camera->orthographicSize = view.size;
        Render(engine::CameraData::FromCamera(*camera));
        auto texture = GlobalTexturePixels("_MapLightsTexture");
        ASSERT_NE(texture, nullptr);
        // The expected range below is computed for 96 rows.
        ASSERT_EQ(texture->Height(), 96);
        const LightSpot spot = Measure(*texture, *camera, world);
        SCOPED_TRACE(testing::Message()
                     << "camera at " << view.position.x << "," << view.position.y << " size " << view.size);
        EXPECT_GT(spot.centre, 0.8f);
        // Half a world unit over the half-size texture's 96 rows for 2 x size world units,
        // times where the fall-off crosses half the centre (about two thirds of the range).
        const float range = 0.5f / (2 * view.size) * 96.0f;
        EXPECT_GT(spot.radiusX, static_cast<int>(0.5f * range));
        EXPECT_LT(spot.radiusX, static_cast<int>(range));
        // An equal radius both ways is what makes the light round in this wide view; one pixel is
        // left for rounding.
        EXPECT_NEAR(spot.radiusX, spot.radiusY, 1);
        if (previous && view.size == 1.0f) {
            // The camera panned: where the light was on the screen is dark now.
            EXPECT_GT(std::abs(previous->x - spot.x) + std::abs(previous->y - spot.y), 2 * spot.radiusX);
            EXPECT_LT(Luma(texture->GetPixel(previous->x, previous->y)), 0.05f);
        }
        if (previous && view.size < 1.0f) {
            // Radii are counted in whole pixels, and doubling the earlier one doubles its rounding
            // error too, hence a tolerance of 2.
            EXPECT_NEAR(spot.radiusX, 2 * previous->radiusX, 2) << "zooming in by two doubles the light";
        }
        previous = spot;
    }
}

TEST_F(LightsTest, TheLightEffectBrightensTheLitCentreAndDarkensOutsideIt) {
    // With the map lights off, any change in brightness comes from the light effect itself.
    lights->Enable->SetValue(false);
    light->_DarkIntensity->SetValue(0.8f);
    light->_LightRangeU->SetValue(0.2f);
    RenderMap();
    auto pixels = Pixels("obj_mapCamera");
    // The middle of the 64 x 64 picture, inside the lit window; the corner pixel lies well outside
    // it.
    const float centre = Luma(pixels->GetPixel(32, 32));
    const float corner = Luma(pixels->GetPixel(2, 2));
    // A plain copy would leave both at 0.5.
    EXPECT_GT(centre, 0.55f);
    EXPECT_LT(corner, 0.2f);
    EXPECT_FLOAT_EQ(lightEffect->lightMat->GetVector("_Center").x, 0.5f);
    EXPECT_EQ(lightEffect->lightMat->GetVector("_WindowSize"), (engine::Vector4{64, 64, 0, 0}));
}

TEST_F(LightsTest, CloudsOfTheMaskLayersCoverTheMaskAndHideTheLightsUnderThem) {
    // A cloud over the left half of the view, on layer 3; its shader answers to "MapCloud".
    auto* cloud = engine::GameObject::Create("Cloud");
    cloud->SetLayer(3);
    cloud->transform()->SetPosition({-0.5f, 0, 0});
    auto* renderer = cloud->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(engine::Mesh::Quad(1, 2));
    auto cloudMaterial = EffectMaterials::CreateOrLog("resources://Shaders/Effects/MapCloudMask");
    ASSERT_NE(cloudMaterial, nullptr);
    // The mask draw accepts transparent queues only, so the cloud needs one to be drawn at all.
    cloudMaterial->SetRenderQueue(3000);
    renderer->SetMaterial(cloudMaterial);
    // One light in each half, at pixels 8 and 24 of 32, so that the right one shows what the left
    // one would look like without a cloud.
    lights->AddLightParams->SetValue({Light({0.25f, 0.5f, 0}, 0.15f), Light({0.75f, 0.5f, 0}, 0.15f)});
    Stack()->IsChangeMap = true;

    // Without the cloud layer in Mask, the mask stays white and both lights shine.
    engine::Graphics::SetViewProjection(engine::Matrix4x4::Identity(), engine::Matrix4x4::Identity());
    RenderMap();
    auto texture = GlobalTexturePixels("_MapLightsTexture");
    // The control: both lights shine before the layer is added, so the dark spot later can only
    // come from the cloud.
    EXPECT_GT(Luma(texture->GetPixel(8, 16)), 0.8f);
    EXPECT_GT(Luma(texture->GetPixel(24, 16)), 0.8f);

    // Bit 3 matches the cloud's layer. IsChangeMap is not raised, because the mask is drawn anew
    // each frame and does not depend on the light upload.
    lights->Mask->SetValue(1u << 3);
    engine::Graphics::SetViewProjection(engine::Matrix4x4::Identity(), engine::Matrix4x4::Identity());
    RenderMap();
    auto mask = GlobalTexturePixels("_MapLightsMask");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->Width(), 32);
    // Pixel 4 lies under the cloud and pixel 28 in the open half.
    EXPECT_LT(mask->GetPixel(4, 16).r, 0.05f);
    EXPECT_GT(mask->GetPixel(28, 16).r, 0.95f);
    texture = GlobalTexturePixels("_MapLightsTexture");
    EXPECT_LT(Luma(texture->GetPixel(8, 16)), 0.05f);
    EXPECT_GT(Luma(texture->GetPixel(24, 16)), 0.8f);
    engine::Object::DestroyImmediate(cloud);
}

} // namespace
