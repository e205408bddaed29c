// The screen effects on the headless device: camera rules, targets (sizes, formats,
// depth, release), and one picture per effect that a plain copy would not give.
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "render/framework/EffectFamily.h"
#include "render/screen/FogRenderFeature.h"
#include "render/screen/GalaxyRenderFeature.h"
#include "render/screen/ScreenFamily.h"
#include "render/screen/WeatherRenderFeature.h"
#include "tests/render/support/EffectFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Runs the screen effects' features on the headless device and checks what they record, which
// targets they take and how they change pixels. A test loads a settings JSON, switches volume
// components on in the profile, gives a camera its picture and renders it. The returned frame
// answers questions about passes and targets, and Pixels gives the image for the tests that
// measure an effect's look. Loading comes before any use of Feature, which searches the renderer's
// features, and a picture is set before its camera is first rendered. This JSON is the default
// set, with the galaxy and the rain bound to CombatCamera.
const char* kAllScreenEffects = R"({"renderers": [{"features": [
    {"type": "ClearGrabScreenRenderFeature", "settings": {"_evt": "BeforeRenderingOpaques"}},
    {"type": "GrabScreenRenderFeature", "settings": {"evt": "AfterRenderingOpaques"}},
    {"type": "GalaxyRenderFeature", "settings": {"GalaxyMat": "resources://Shaders/Effects/Galaxy",
                                                 "CameraName": "CombatCamera"}},
    {"type": "FogRenderFeature", "settings": {"evt": "BeforeRenderingPostProcessing",
                                              "mat": "resources://Shaders/Effects/Fog"}},
    {"type": "SceneFogRenderFeature", "settings": {"evt": "BeforeRenderingPostProcessing",
                                                   "mat": "resources://Shaders/Effects/SceneFog"}},
    {"type": "SNNRenderFeature", "settings": {"evt": "BeforeRenderingPostProcessing",
                                              "mat": "resources://Shaders/Effects/SNN"}},
    {"type": "WeatherRenderFeature", "settings": {"evt": "BeforeRenderingPostProcessing+1",
                                                  "rainMat": "resources://Shaders/Effects/RainScreen",
                                                  "renderCamera": "CombatCamera"}}]}]})";

class ScreenEffectsTest : public EffectFixture {
protected:
    // The base fixture is set up first, then the family is registered, so both are done before a
    // test calls Load with JSON that names features by type.
    void SetUp() override {
        EffectFixture::SetUp();
        RegisterScreenFamily();
    }
    // Takes the full effect set unless a test passes its own JSON. The streamed message is
    // evaluated only when the assertion fails, so front() is not called on an empty error list.
    void Load(const char* json = kAllScreenEffects) {
        LoadSettings(json);
        ASSERT_TRUE(settings->Errors().empty()) << settings->Errors().front();
    }
    // Overrides Enable alone. A test that changes another parameter sets that parameter's
    // overrideState as well, as the fog tests do, and uses the returned pointer to change values
    // between frames.
    template <class T> T* On() {
        auto* c = Profile().Add<T>(false);
        c->Enable->overrideState = true;
        c->Enable->SetValue(true);
        return c;
    }
    // Returns the first loaded feature whose dynamic type fits F, or null if there is none. The
    // renderer keeps ownership, so the pointer is only for use while the features stay loaded.
    template <class F> F* Feature() {
        for (const auto& f : pipeline.renderer.Features())
            if (auto* typed = dynamic_cast<F*>(f.get()))
                return typed;
        return nullptr;
    }
    // Max per-channel difference of two images of the same size.
    static float Difference(const engine::Texture2D& a, const engine::Texture2D& b) {
        float d = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x) {
                const engine::Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
                d = std::max({d, std::fabs(p.r - q.r), std::fabs(p.g - q.g), std::fabs(p.b - q.b)});
            }
        return d;
    }
};

// Five components are on for each camera, so a difference between the lists can come only from the
// features' camera rules.
TEST_F(ScreenEffectsTest, EachCameraGetsItsEffectsOnly) {
    Load();
    On<FogVolume>();
    On<SceneFogVolume>();
    On<GalaxyVolume>();
    On<SNNVolume>();
    On<RainScreenVolume>();
    // Each entry is the pass name, a slash and the tag of its command list, in recorded order.
    struct Case {
        const char* camera;
        std::vector<std::string> lists;
    };
    // Plain fog belongs to the map camera; scene fog, galaxy and rain belong to the battle camera.
    // SNN runs on all four, and UICamera misses even the grab. Rain stands last because its event
    // is one later than that of the fog and SNN. The grab clear appears nowhere, since its
    // execution records no list.
    const Case cases[] = {
        {"obj_mapCamera",
         {"GrabScreenPass/GrabScreenPass", "FogRenderPass/FogRenderPass", "SNNRenderPass/SNNRenderPass"}},
        {"CombatCamera",
         {"GrabScreenPass/GrabScreenPass", "GalaxyPass/Galaxy Render Pass",
          "SceneFogRenderPass/SceneFogRenderPass", "SNNRenderPass/SNNRenderPass",
          "RainScreenPass/RainScreenRenderPass"}},
        // The scene camera gets the screen grab but neither fog.
        {"SceneCamera", {"GrabScreenPass/GrabScreenPass", "SNNRenderPass/SNNRenderPass"}},
        {"UICamera", {"SNNRenderPass/SNNRenderPass"}},
    };
    for (const Case& c : cases) {
        SetPicture(c.camera, Checkerboard(width, height, 4));
        const auto& frame = Render(c.camera);
        // Comparing whole vectors also fails on an extra pass or a changed order, not just on a
        // missing one.
        EXPECT_EQ(PassLists(frame), c.lists) << c.camera;
        EXPECT_THAT(Unreleased(frame), IsEmpty()) << c.camera;
    }
}

// The galaxy component is added directly here because On would switch it on. Its pass must then
// stay silent through its own check of Enable.
TEST_F(ScreenEffectsTest, SwitchedOffEffectsRecordNothingAndTheGalaxyPassChecksItsOwnSwitch) {
    Load();
    Profile().Add<GalaxyVolume>(false); // present, Enable off: enqueued, records nothing
    SetPicture("CombatCamera", Checkerboard(width, height, 4));
    // The grab depends on no volume component, so its list remains when the other effects are off.
    EXPECT_THAT(PassLists(Render("CombatCamera")), ElementsAre("GrabScreenPass/GrabScreenPass"));
    SetPicture("obj_mapCamera", Checkerboard(width, height, 4));
    EXPECT_THAT(PassLists(Render("obj_mapCamera")), ElementsAre("GrabScreenPass/GrabScreenPass"));
    // Switching off again takes the pass out from the next frame, with no target left.
    auto* fog = On<FogVolume>();
    // Two lists: the grab and the fog.
    EXPECT_EQ(PassLists(Render("obj_mapCamera")).size(), 2u);
    // The override stays set and only the value turns false, so this tests the switch itself and
    // not a missing component.
    fog->Enable->SetValue(false);
    const auto& frame = Render("obj_mapCamera");
    EXPECT_THAT(PassLists(frame), ElementsAre("GrabScreenPass/GrabScreenPass"));
    // FogTempRT would be a third name here if the fog pass had still run.
    EXPECT_THAT(LeftToFrameEnd(frame), UnorderedElementsAre("GrabScreenTempRT", "ClearGrabScreenTarget"));
}

TEST_F(ScreenEffectsTest, TargetsOfA1334By750Camera) {
    // The size is changed before the pictures are made, because Solid is given these members.
    width = 1334;
    height = 750;
    Load();
    On<FogVolume>();
    On<SceneFogVolume>();
    On<SNNVolume>();
    On<RainScreenVolume>();
    On<GalaxyVolume>();
    SetPicture("CombatCamera", Solid(width, height, {0.5f, 0.5f, 0.5f, 1}));
    const auto& battle = Render("CombatCamera");
    using engine::TargetFilter;
    using engine::TargetFormat;
    struct Case {
        const char* name;
        engine::TargetDescriptor descriptor;
        TargetFilter filter;
    };
    // Descriptors hold width, height, format and depth bits. The sizes show the divisors and the
    // rounding: 1334 x 750 halved is 667 x 375, and a tenth is 133 x 75, with 133.4 cut down to
    // 133. Only the rain target asks for depth.
    const Case cases[] = {
        {"RainScreenTempRT", {667, 375, TargetFormat::DefaultHDR, 24}, TargetFilter::Point},
        {"GrabScreenTempRT", {667, 375, TargetFormat::DefaultHDR, 0}, TargetFilter::Bilinear},
        {"ClearGrabScreenTarget", {133, 75, TargetFormat::Default, 0}, TargetFilter::Bilinear},
        {"SceneFogTempRT", {1334, 750, TargetFormat::DefaultHDR, 0}, TargetFilter::Bilinear},
        {"SNNTempRT", {1334, 750, TargetFormat::Default, 0}, TargetFilter::Point},
        {"galaxy tempRT", {1334, 750, TargetFormat::Default, 0}, TargetFilter::Point},
    };
    for (const Case& c : cases) {
        const auto got = Acquired(battle, c.name);
        EXPECT_EQ(got.descriptor, c.descriptor) << c.name;
        EXPECT_EQ(got.filter, c.filter) << c.name;
    }
    // The grab, the battle fog's copy and the grab clear live to the end of the frame.
    EXPECT_THAT(LeftToFrameEnd(battle),
                UnorderedElementsAre("GrabScreenTempRT", "SceneFogTempRT", "ClearGrabScreenTarget"));
    const auto grab = CommandsOf<engine::cmd::SetGlobalTexture>(battle);
    // Exactly one global texture may be set in the frame; the assertion also guards the index
    // below.
    ASSERT_EQ(grab.size(), 1u);
    EXPECT_EQ(engine::NameId::NameOf(grab[0].nameId), "_GrabScreenTex");
    EXPECT_EQ(grab[0].value, engine::RenderTargetIdentifier::Temporary("GrabScreenTempRT"));
    // The grab clear: cleared to black, nothing recorded by its execution.
    const auto clears = CommandsOf<engine::cmd::ClearRenderTarget>(battle);
    // back() needs a non-empty list. Only the colour of the last recorded clear is compared.
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears.back().color, (engine::Color{0, 0, 0, 1}));

    // The map camera needs a frame of its own, since FogTempRT is taken only where the plain fog
    // runs.
    SetPicture("obj_mapCamera", Solid(width, height, {0.5f, 0.5f, 0.5f, 1}));
    const auto& map = Render("obj_mapCamera");
    EXPECT_EQ(Acquired(map, "FogTempRT").descriptor,
              (engine::TargetDescriptor{1334, 750, TargetFormat::DefaultHDR, 0}));
    EXPECT_THAT(LeftToFrameEnd(map),
                UnorderedElementsAre("GrabScreenTempRT", "FogTempRT", "ClearGrabScreenTarget"));
    // Three targets outlived their passes in each frame, so zero here means that the end of the
    // frame gave them back too.
    EXPECT_EQ(gl.Pool().InUse(), 0);
}

TEST_F(ScreenEffectsTest, FogWritesItsComponentIntoTheMaterial) {
    Load();
    auto* fog = On<FogVolume>();
    fog->HeightFogDensity->overrideState = true;
    fog->HeightFogDensity->SetValue(1.5f); // clamped to 1
    fog->PlayPos->overrideState = true;
    fog->PlayPos->SetValue({0.25f, 0.75f, 0, 0});
    SetPicture("obj_mapCamera", Solid(width, height, {0, 0, 0, 1}));
    Render("obj_mapCamera");
    // The values are read after Render, because the pass writes the component into the material
    // while the frame is made.
    engine::Material& mat = *Feature<FogRenderFeature>()->mat;
    EXPECT_FLOAT_EQ(mat.GetFloat("_FogDensity"), 1.0f);
    EXPECT_EQ(mat.GetVector("_PlayerPos"), (engine::Vector4{0.25f, 0.75f, 0, 0}));
    // This test sets no colour, so white is what arrives by default.
    EXPECT_EQ(mat.GetColor("_FogColor"), (engine::Color{1, 1, 1, 1}));
}

// The picture is black, so any brightness in the result was added by the fog.
TEST_F(ScreenEffectsTest, FogThickensWithDistanceFromThePlayer) {
    Load();
    auto* fog = On<FogVolume>();
    fog->DepthFogDensity->overrideState = true;
    fog->DepthFogDensity->SetValue(0.6f);
    fog->PlayPos->overrideState = true;
    fog->PlayPos->SetValue({0.5f, 0.5f, 0, 0});
    SetPicture("obj_mapCamera", Solid(width, height, {0, 0, 0, 1}));
    Render("obj_mapCamera");
    auto pixels = Pixels("obj_mapCamera");
    // The block from 28 to 36 is centred on 32, which matches the player's 0.5 in a picture 64
    // pixels wide. These fixed numbers have to follow any change of the fixture's size.
    const float nearPlayer = MeanLuma(*pixels, 28, 28, 36, 36);
    const float corner = MeanLuma(*pixels, 0, 0, 8, 8);
    EXPECT_LT(nearPlayer, 0.1f);
    EXPECT_GT(corner, nearPlayer + 0.3f);
}

// Starts from black as well, so the mean over the whole picture measures the veil alone.
TEST_F(ScreenEffectsTest, SceneFogVeilsTheBattle) {
    Load();
    auto* fog = On<SceneFogVolume>();
    fog->HeightFogDensity->overrideState = true;
    fog->HeightFogDensity->SetValue(0.6f);
    SetPicture("CombatCamera", Solid(width, height, {0, 0, 0, 1}));
    Render("CombatCamera");
    EXPECT_GT(MeanLuma(*Pixels("CombatCamera")), 0.3f);
}

TEST_F(ScreenEffectsTest, SnnSmoothsNoiseAndKeepsAnEdge) {
    Load();
    On<SNNVolume>();
    // Left half dark, right half light, each speckled with single-pixel noise.
    auto picture = Solid(width, height, {0, 0, 0, 1});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float base = x < width / 2 ? 0.2f : 0.8f;
            // The remainder is 0 exactly when x and y are equal modulo 5: (1, 1) gives 20 and (6,
            // 1) gives 55. So one pixel in five is a speck, moving one column per row. Specks
            // reach 0.35 on the dark side and 0.95 on the light side, still below 1.
            const float speck = ((x * 7 + y * 13) % 5 == 0) ? 0.15f : 0.0f;
            picture->SetPixel(x, y, {base + speck, base + speck, base + speck, 1});
        }
    picture->Apply();
    SetPicture("SceneCamera", picture);
    Render("SceneCamera");
    auto out = Pixels("SceneCamera");
    // Inside each half the speckles are averaged away...
    auto spread = [&](int x0, int x1) {
        // The bounds start at the wrong ends of the range, so the first pixel read sets both.
        float lo = 1, hi = 0;
        // Eight rows at the top and bottom are left out, which keeps the picture's border from
        // counting.
        for (int y = 8; y < height - 8; ++y)
            for (int x = x0; x < x1; ++x) {
                lo = std::min(lo, Luma(out->GetPixel(x, y)));
                hi = std::max(hi, Luma(out->GetPixel(x, y)));
            }
        return hi - lo;
    };
    // Four columns are kept clear of the border and of the middle, or the 0.6 step between the
    // halves would count as spread. The unfiltered input has a spread of 0.15, so it would fail
    // the limit of 0.1.
    EXPECT_LT(spread(4, width / 2 - 4), 0.1f);
    EXPECT_LT(spread(width / 2 + 4, width - 4), 0.1f);
    // ...while the edge stays a step from one pixel to the next.
    const float left = Luma(out->GetPixel(width / 2 - 1, 20)), right = Luma(out->GetPixel(width / 2, 20));
    // The bases differ by 0.6, so the edge may lose at most 0.15 of its height.
    EXPECT_GT(right - left, 0.45f);
}

TEST_F(ScreenEffectsTest, RainScreenDistortsThePicture) {
    Load();
    On<RainScreenVolume>();
    auto board = Checkerboard(width, height, 4);
    SetPicture("CombatCamera", board);
    auto* rain = Feature<WeatherRenderFeature>();
    ASSERT_NE(rain, nullptr);
    // Set on the feature's own material, after Load has built the feature and before the frame is
    // drawn.
    rain->rainMat->SetFloat("_Alpha", 1);
    rain->rainMat->SetFloat("_T", 1);
    rain->rainMat->SetFloat("_Blur", 0);
    Render("CombatCamera");
    // A plain copy through the half-size target would only soften the board; the drops
    // move whole squares.
    auto out = Pixels("CombatCamera");
    // Counts large changes only. Mixing a black and a white pixel evenly gives 0.5, which is 0.5
    // away from either, so such softening stays under the 0.6 limit.
    int moved = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            moved += std::fabs(Luma(out->GetPixel(x, y)) - Luma(board->GetPixel(x, y))) > 0.6f;
    EXPECT_GT(moved, 20);
}

// Rain as drops on the glass, read through a picture whose colour is its own position
// (red: x, green: y, blue constant): each output pixel says where it was read from.
// Drops bend the view by a few pixels; between them the glass is dry; the bent pixels
// lie together in drops, not scattered as noise; and a grey picture stays grey.
TEST_F(ScreenEffectsTest, RainScreenBendsTheViewInDropsByAFewPixels) {
    width = 256;
    height = 144;
    Load();
    On<RainScreenVolume>();
    auto* rain = Feature<WeatherRenderFeature>();
    ASSERT_NE(rain, nullptr);
    // The animator's defaults: drops fully shown, no mist (the material is shared).
    rain->rainMat->SetFloat("_Alpha", 1);
    rain->rainMat->SetFloat("_T", 1);
    rain->rainMat->SetFloat("_Blur", 0);
    auto coded = Solid(width, height, {0, 0, 0, 1});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            coded->SetPixel(x, y, {(x + 0.5f) / width, (y + 0.5f) / height, 0.5f, 1});
    coded->Apply();
    SetPicture("CombatCamera", coded);
    Render("CombatCamera");
    auto out = Pixels("CombatCamera");
    // Where each pixel reads from without the rain (the camera image as drawn).
    Profile().components.clear();
    Render("CombatCamera");
    auto dry = Pixels("CombatCamera");

    std::vector<uint8_t> bent(static_cast<size_t>(width * height));
    float largest = 0;
    int measured = 0, bentCount = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const engine::Color c = out->GetPixel(x, y), d = dry->GetPixel(x, y);
            if (std::fabs(c.b - d.b) > 0.5f / 255)
                continue; // a highlight or a drop's shaded rim: the colour no longer codes a place
            ++measured;
            const float dx = (c.r - d.r) * width, dy = (c.g - d.g) * height;
            const float offset = std::hypot(dx, dy);
            largest = std::max(largest, offset);
            // The half-size copy alone moves a read by up to a pixel.
            if (offset > 1.5f) {
                bent[static_cast<size_t>(y * width + x)] = 1;
                ++bentCount;
            }
        }
    ASSERT_GT(measured, width * height / 2);
    EXPECT_LE(largest, 6.0f) << "refraction reaches too far";
    EXPECT_GT(bentCount, measured / 100) << "no drops";
    EXPECT_LT(bentCount, measured * 3 / 10) << "the whole glass is bent";
    // Noise would leave bent pixels alone; drops keep them together.
    int alone = 0;
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            if (!bent[static_cast<size_t>(y * width + x)])
                continue;
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    neighbours += (dx || dy) && bent[static_cast<size_t>((y + dy) * width + x + dx)];
            alone += neighbours < 2;
        }
    EXPECT_LT(alone, bentCount / 5) << alone << " of " << bentCount << " bent pixels are alone";

    On<RainScreenVolume>();
    SetPicture("CombatCamera", Solid(width, height, {0.4f, 0.4f, 0.4f, 1}));
    Render("CombatCamera");
    out = Pixels("CombatCamera");
    float fringe = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const engine::Color c = out->GetPixel(x, y);
            fringe = std::max({fringe, std::fabs(c.r - c.g), std::fabs(c.g - c.b)});
        }
    EXPECT_LT(fringe, 2.5f / 255) << "colour fringes";
}

TEST_F(ScreenEffectsTest, GalaxyDrawsTheSkyOverThePictureByItsAlpha) {
    Load();
    auto* galaxy = On<GalaxyVolume>();
    galaxy->_Alpha->overrideState = true;
    galaxy->_Alpha->SetValue(1.0f);
    SetPicture("CombatCamera", Solid(width, height, {1, 1, 1, 1}));
    Render("CombatCamera");
    EXPECT_LT(MeanLuma(*Pixels("CombatCamera")), 0.6f);
    // Partly dissolved: the middle has burnt away to the picture, the corners still show sky.
    galaxy->_dissolveIntensity->overrideState = true;
    galaxy->_dissolveIntensity->SetValue(0.35f);
    Render("CombatCamera");
    auto out = Pixels("CombatCamera");
    EXPECT_GT(MeanLuma(*out, width * 3 / 8, height * 3 / 8, width * 5 / 8, height * 5 / 8), 0.95f);
    EXPECT_LT(MeanLuma(*out, 0, 0, width / 8, height / 8), 0.6f);
    galaxy->_dissolveIntensity->SetValue(0.0f);
    // With _Alpha 0 the picture comes through unchanged.
    galaxy->_Alpha->SetValue(0.0f);
    Render("CombatCamera");
    EXPECT_GT(MeanLuma(*Pixels("CombatCamera")), 0.98f);
}

// A backdrop: on a camera with a depth buffer the sky fills only what no object covers,
// and a box in front keeps its own colour to the pixel.
TEST_F(ScreenEffectsTest, GalaxyIsBehindTheScene) {
    Load();
    auto* galaxy = On<GalaxyVolume>();
    galaxy->_Alpha->overrideState = true;
    galaxy->_Alpha->SetValue(1.0f);
    auto* cameraObject = engine::GameObject::Create("CombatCamera");
    cameraObject->transform()->SetPosition({0, 0, -5});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 1;
    camera->backgroundColor = {1, 1, 1, 1};
    camera->targetTexture = std::make_shared<engine::RenderTexture>(
        engine::RenderTextureDescriptor{.width = width, .height = height, .depthBits = 24}, "galaxy camera");
    auto* box = engine::GameObject::Create("Box");
    auto* renderer = box->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(engine::Mesh::Quad(1, 1)); // the middle half of the view each way
    auto colour = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Color"));
    colour->SetColor("_Color", {0.9f, 0.6f, 0.1f, 1});
    renderer->SetMaterial(colour);

    Render(engine::CameraData::FromCamera(*camera));
    auto out = camera->targetTexture->ReadPixels();
    for (int y = height / 4 + 1; y < height * 3 / 4 - 1; ++y)
        for (int x = width / 4 + 1; x < width * 3 / 4 - 1; ++x) {
            const engine::Color c = out->GetPixel(x, y);
            ASSERT_NEAR(c.r, 0.9f, 0.01f) << x << "," << y;
            ASSERT_NEAR(c.g, 0.6f, 0.01f) << x << "," << y;
        }
    // Around it, the white background is under the night sky.
    EXPECT_LT(MeanLuma(*out, 0, 0, width, height / 5), 0.5f);
    engine::Object::DestroyImmediate(box);
    engine::Object::DestroyImmediate(cameraObject);
}

TEST_F(ScreenEffectsTest, AnUnsetMaterialRecordsNothing) {
    // The rain is bound to obj_mapCamera here, so the camera rule cannot be the reason for its
    // silence. No grab feature is listed either, which lets the test expect an empty frame. Load
    // still demands no errors: a material left out is a valid setting.
    Load(R"({"renderers": [{"features": [
        {"type": "FogRenderFeature", "settings": {"evt": "BeforeRenderingPostProcessing"}},
        {"type": "SNNRenderFeature", "settings": {}},
        {"type": "WeatherRenderFeature", "settings": {"renderCamera": "obj_mapCamera"}}]}]})");
    // The components are on, which leaves the absent materials as the only reason to record
    // nothing.
    On<FogVolume>();
    On<SNNVolume>();
    On<RainScreenVolume>();
    SetPicture("obj_mapCamera", Solid(width, height, {0.3f, 0.3f, 0.3f, 1}));
    EXPECT_THAT(PassLists(Render("obj_mapCamera")), IsEmpty());
    EXPECT_EQ(gl.Pool().InUse(), 0);
}

TEST_F(ScreenEffectsTest, EveryShaderOfTheseEffectsCompiles) {
    // Including the scene components' own (rain cells, Bezier strip, particle root),
    // which no feature loads.
    for (const char* name : {"Fog", "SceneFog", "Galaxy", "SNN", "RainScreen", "ScanEffect", "TransferStage",
                             "RetroFilter", "BattleFlash", "ChineseInkSNN", "ChineseInkEdge",
                             "ChineseInkSurfaceBlur", "RainDrops", "BezierPath", "RootPosParticle"}) {
        // Declared inside the loop, so one shader's message cannot be taken for the next one's.
        std::string problem;
        auto material = EffectMaterials::Create(std::string("resources://Shaders/Effects/") + name, &problem);
        EXPECT_NE(material, nullptr) << name << ": " << problem;
        // A material that was created but came with a message fails as well.
        EXPECT_EQ(problem, "") << name;
    }
}

} // namespace
