// The headless device end to end: targets, formats, shaders, materials, cameras.
#include "GfxTestSupport.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/BuiltinShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/SpriteRenderer.h"
#include "tests/support/TempDir.h"

using namespace engine;
using engine::test::GfxTest;
using engine::test::Near;

namespace {

// Two passes that can be told apart by colour. The first sums three weights and scales a tint
// picked by _Mode, so arrays, an integer and a global all affect the result. The second takes
// positions as clip coordinates, needs no matrices and paints solid green.
const std::string kArrayShader = std::string(R"(Shader "Test/Array"
Pass "First"
Tags "LightMode"="Test" "Queue"="Geometry"
Cull Off
)") + builtin::kObjectVertex + R"(#fragment
uniform float _Weights[3];
uniform vec4 _Tints[2];
uniform float _GlobalGain;
uniform int _Mode;
out vec4 fragColor;
void main() {
    float w = _Weights[0] + _Weights[1] + _Weights[2];
    vec4 c = _Mode == 1 ? _Tints[1] : _Tints[0];
    fragColor = vec4(c.rgb * w * _GlobalGain, 1.0);
}
Pass "Second"
Tags "LightMode"="Other"
Cull Off
#vertex
layout(location = 0) in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
#fragment
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }
)";

TEST_F(GfxTest, HeadlessBackbufferClearsAndReadsBack) {
    EXPECT_TRUE(device->IsHeadless());
    Graphics::SetRenderTarget(nullptr);
    Graphics::Clear(true, true, {1, 0.5f, 0, 1});
    EXPECT_TRUE(Near(Pixel(0, 0), {1, 0.5f, 0, 1}));
    EXPECT_TRUE(Near(Pixel(63, 63), {1, 0.5f, 0, 1}));
}

// Runs 7 formats with 4 depth sizes, 28 targets in all, through create, bind, clear and read back.
TEST_F(GfxTest, EveryRenderTextureFormatRendersAndReadsBack) {
    const RenderTextureFormat formats[] = {RenderTextureFormat::Default, RenderTextureFormat::DefaultHDR,
                                           RenderTextureFormat::R8,      RenderTextureFormat::RGB565,
                                           RenderTextureFormat::RGBA8,   RenderTextureFormat::R11G11B10F,
                                           RenderTextureFormat::RGBA16F};
    for (RenderTextureFormat f : formats)
        for (int depth : {0, 16, 24, 32}) {
            RenderTexture rt({16, 8, f, depth, FilterMode::Point});
            Graphics::SetRenderTarget(&rt);
            // Depth 0 means a target with no depth buffer, so depth is cleared just for the other
            // sizes.
            Graphics::Clear(true, depth > 0, {1, 0, 0, 1});
            auto px = rt.ReadPixels();
            ASSERT_TRUE(px);
            EXPECT_EQ(px->Width(), 16);
            // Checks red alone, because R8 stores no other channel; the margin covers rounding in
            // the narrower formats.
            EXPECT_NEAR(px->GetPixel(3, 3).r, 1.0f, 0.02f)
                << RenderTextureFormatName(f) << " depth " << depth;
        }
    Graphics::SetRenderTarget(nullptr);
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

TEST_F(GfxTest, ShaderPassesTagsAndStateAreParsed) {
    auto shader = Shader::Parse(kArrayShader, "array.shader");
    EXPECT_EQ(shader->Name(), "Test/Array");
    ASSERT_EQ(shader->PassCount(), 2);
    EXPECT_EQ(shader->FindPass("Second"), 1);
    EXPECT_EQ(shader->FindPassByTag("LightMode", "Other"), 1);
    EXPECT_EQ(shader->PassTag(0, "LightMode"), "Test");
    EXPECT_EQ(shader->PassTag(0, "Missing"), "");
    EXPECT_EQ(shader->Pass(0).state.cull, CullMode::Off);
    // Asking for a program compiles the pass; GL never hands out 0 as the name of a valid program.
    EXPECT_NE(shader->Program(0), 0u);
    EXPECT_NE(shader->Program(1), 0u);
}

// Colour and alpha blend apart: translucent UI over an opaque clear leaves it opaque.
TEST_F(GfxTest, BlendTakesColourAndAlphaFactorsApart) {
    auto shader = Shader::Parse("Shader \"Test/Over\"\nPass \"P\"\nBlend SrcAlpha OneMinusSrcAlpha, One "
                                "OneMinusSrcAlpha\n#vertex\nvoid main() { gl_Position = vec4(0); }\n"
                                "#fragment\nout vec4 c;\nvoid main() { c = vec4(1); }\n",
                                "over.shader");
    // What the second pair is for: source alpha 0.5 over opaque 1 gives 0.5 * 1 + 1 * 0.5 = 1,
    // while the colour factors would give 0.25 + 0.5 = 0.75.
    const RenderState& state = shader->Pass(0).state;
    EXPECT_TRUE(state.blend);
    EXPECT_EQ(state.src, BlendFactor::SrcAlpha);
    EXPECT_EQ(state.dst, BlendFactor::OneMinusSrcAlpha);
    EXPECT_TRUE(state.separateAlpha);
    EXPECT_EQ(state.srcAlpha, BlendFactor::One);
    EXPECT_EQ(state.dstAlpha, BlendFactor::OneMinusSrcAlpha);
    // With one pair and no comma, alpha shares the colour factors and separateAlpha stays false.
    EXPECT_FALSE(Shader::Parse("Shader \"S\"\nPass \"P\"\nBlend One Zero\n#vertex\nvoid main(){}\n"
                               "#fragment\nvoid main(){}\n",
                               "x.shader")
                     ->Pass(0)
                     .state.separateAlpha);
}

// The reported line counts from the top of the whole shader text, not from the stage: the bad name
// is on the third line after #fragment, and 6 + 3 = 9.
TEST_F(GfxTest, CompileErrorNamesShaderPassAndFileLine) {
    const std::string text = "Shader \"Test/Broken\"\n" // 1
                             "Pass \"Main\"\n"          // 2
                             "#vertex\n"                // 3
                             "layout(location = 0) in vec3 a_position;\n"
                             "void main() { gl_Position = vec4(a_position, 1.0); }\n"
                             "#fragment\n"                       // 6
                             "out vec4 fragColor;\n"             // 7
                             "void main() {\n"                   // 8
                             "    fragColor = undefinedThing;\n" // 9
                             "}\n";
    // Parsing must succeed here, since the GLSL is compiled when Program is asked for. An
    // exception from Parse would land outside the try block and fail the test.
    auto shader = Shader::Parse(text, "broken.shader");
    try {
        shader->Program(0);
        FAIL() << "compiled";
    } catch (const ShaderError& e) {
        const std::string msg = e.what();
        // Looks for the prefix and leaves the rest open, because the text after the line number
        // can come from the driver and differs between GL implementations.
        EXPECT_NE(msg.find("shader Test/Broken (broken.shader): pass \"Main\" fragment stage, line 9:"),
                  std::string::npos)
            << msg;
    }
}

// Without a Shader line the message can give the file alone, a bad directive adds its line, and a
// missing stage is reported under shader name and file. Whole messages are compared, so rewording
// one in the parser means changing it here too.
TEST_F(GfxTest, BadShaderTextIsAnErrorNamingTheFile) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Pass \"A\"\n#vertex\nvoid main(){}\n#fragment\nvoid main(){}\n",
         "shader x.shader: no Shader \"name\" line"},
        {"Shader \"S\"\nBlend Up Down\n", "shader x.shader line 2: unknown blend factor \"Up\""},
        {"Shader \"S\"\nBlend One Zero One\n",
         "shader x.shader line 2: Blend needs Off, two factors, or two and two after a comma"},
        {"Shader \"S\"\nPass \"A\"\n#vertex\nvoid main(){}\n",
         "shader S (x.shader): pass A needs a #vertex and a #fragment stage"},
    };
    for (const auto& c : cases) {
        try {
            Shader::Parse(c.text, "x.shader");
            ADD_FAILURE() << c.text;
        } catch (const ShaderError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
    try {
        Shader::LoadFromFile("/nonexistent/a.shader");
        ADD_FAILURE();
    } catch (const ShaderError& e) {
        EXPECT_EQ(std::string(e.what()), "shader /nonexistent/a.shader: file not found");
    }
}

TEST_F(GfxTest, FailedShaderDrawsMagentaAndLogsOnce) {
    // The vertex stage puts all corners at one point and the fragment stage calls an undeclared
    // function. Magenta in the centre therefore comes from a fallback with a vertex stage of its
    // own.
    auto shader =
        Shader::Parse("Shader \"Test/Bad\"\nPass \"P\"\n#vertex\nvoid main() { gl_Position = vec4(0); }\n"
                      "#fragment\nvoid main() { nope(); }\n",
                      "bad.shader");
    Material mat(shader);
    auto quad = Mesh::Quad(2, 2);
    Graphics::SetRenderTarget(nullptr);
    Graphics::Clear(true, true, Color::Black());
    Graphics::SetViewProjection(Matrix4x4::Identity(), Matrix4x4::Identity());
    EXPECT_TRUE(Graphics::DrawMesh(*quad, Matrix4x4::Identity(), mat));
    // The failure must be remembered between draws: a fresh compile attempt here would log a
    // second error and break the count below.
    EXPECT_TRUE(Graphics::DrawMesh(*quad, Matrix4x4::Identity(), mat));
    EXPECT_TRUE(Near(Pixel(32, 32), {1, 0, 1, 1}));
    const auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("shader Test/Bad (bad.shader): pass \"P\" fragment stage"), std::string::npos);
}

TEST_F(GfxTest, MaterialArraysIntegersAndGlobalsReachTheShader) {
    auto shader = Shader::Parse(kArrayShader, "array.shader");
    Material mat(shader);
    mat.SetFloatArray("_Weights", {0.25f, 0.25f}); // third entry pads with 0
    mat.SetVectorArray("_Tints", {{1, 0, 0, 1}, {0, 0, 1, 1}});
    // _Mode is an int uniform and GL rejects a float upload to it, so the value has to stay an
    // integer. 1 picks the second tint.
    mat.SetInt("_Mode", 1);
    Shader::SetGlobalFloat("_GlobalGain", 2.0f);
    auto quad = Mesh::Quad(2, 2);
    Graphics::SetRenderTarget(nullptr);
    Graphics::Clear(true, true, Color::Black());
    Graphics::SetViewProjection(Matrix4x4::Identity(), Matrix4x4::Identity());
    Graphics::DrawMesh(*quad, Matrix4x4::Identity(), mat, 0);
    EXPECT_TRUE(Near(Pixel(10, 10), {0, 0, 1, 1})) << "blue tint x (0.5 weight x 2 gain)";

    mat.SetFloat("_GlobalGain", 1.0f); // the material wins over the global
    // Pixel keeps the first readback, so without this reset the next check would see the picture
    // from before the second draw.
    frame.reset();
    Graphics::DrawMesh(*quad, Matrix4x4::Identity(), mat, 0);
    EXPECT_TRUE(Near(Pixel(10, 10), {0, 0, 0.5f, 1}));
    // Globals belong to Shader and not to this test's material, so the value is removed to keep it
    // from reaching later tests.
    Shader::Globals().Remove("_GlobalGain");
}

TEST_F(GfxTest, BlitThroughAMaterialPassAndPlainCopy) {
    RenderTexture src({8, 8, RenderTextureFormat::RGBA8, 0, FilterMode::Point});
    Graphics::SetRenderTarget(&src);
    Graphics::Clear(true, false, {0, 0, 1, 1});
    RenderTexture dst({8, 8, RenderTextureFormat::RGBA8, 0, FilterMode::Point});
    Graphics::Blit(&src, &dst);
    EXPECT_TRUE(Near(dst.ReadPixels()->GetPixel(4, 4), {0, 0, 1, 1}));
    Material mat(Shader::Parse(kArrayShader, "array.shader"));
    // Pass 1 ignores its source and paints green. The target held blue from the copy, so green
    // shows that the chosen pass ran.
    Graphics::Blit(&src, &dst, &mat, 1);
    EXPECT_TRUE(Near(dst.ReadPixels()->GetPixel(4, 4), {0, 1, 0, 1}));
}

// Two cameras: a base one clearing to black with a red sprite, and an overlay one that
// draws a green quad on the left half only (its viewport), over the base picture.
TEST_F(GfxTest, BaseCameraWithOverlayStackAndCullingMask) {
    GameObject* baseGo = GameObject::Create("Base");
    auto* base = baseGo->AddComponent<Camera>();
    base->orthographic = true;
    // Half the view height in world units, so 2 units span 64 pixels and one unit is 32 pixels.
    base->orthographicSize = 1;
    base->clearFlags = CameraClearFlags::SolidColor;
    base->backgroundColor = Color::Black();
    // Layer 0 alone, which keeps the large quad on layer 5 out of the base picture.
    base->cullingMask = 1u << 0;
    baseGo->transform()->SetPosition({0, 0, -10});

    GameObject* overlayGo = GameObject::Create("Overlay");
    auto* overlay = overlayGo->AddComponent<Camera>();
    overlay->orthographic = true;
    overlay->orthographicSize = 1;
    overlay->renderType = CameraRenderType::Overlay;
    // Clearing depth and not colour keeps the base picture, while the overlay's objects are not
    // hidden by depth the base camera wrote.
    overlay->clearFlags = CameraClearFlags::Depth;
    overlay->cullingMask = 1u << 5;
    // Fractions of the target: the left 32 of 64 pixels. The 10 x 10 quad exceeds the view, so it
    // fills this half and is cut off at its edge.
    overlay->rect = {0, 0, 0.5f, 1};
    overlayGo->transform()->SetPosition({0, 0, -10});
    base->cameraStack.push_back(overlay);

    auto red = std::make_shared<Texture2D>(1, 1);
    red->SetPixel(0, 0, Color::Red());
    GameObject* spriteGo = GameObject::Create("Sprite");
    auto* sprite = spriteGo->AddComponent<SpriteRenderer>();
    sprite->SetTexture(red);
    sprite->pixelsPerUnit = 1; // 1 x 1 world unit in the centre

    GameObject* quadGo = GameObject::Create("UIQuad");
    quadGo->SetLayer(5);
    auto* mr = quadGo->AddComponent<MeshRenderer>();
    mr->SetMesh(Mesh::Quad(10, 10));
    auto green = std::make_shared<Material>(Shader::Find("Unlit/Color"));
    green->SetMainColor(Color::Green());
    mr->SetMaterial(green);

    Camera::RenderAll(); // the overlay is drawn only through the stack
    EXPECT_TRUE(Near(Pixel(40, 32), {1, 0, 0, 1})) << "right half: base camera's sprite";
    EXPECT_TRUE(Near(Pixel(60, 4), {0, 0, 0, 1})) << "right corner: base clear colour";
    EXPECT_TRUE(Near(Pixel(8, 32), {0, 1, 0, 1})) << "left half: overlay";

    // Screen <-> world through the base camera.
    const Vector3 w = base->ScreenToWorldPoint({64, 64, 10});
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 1, 1e-4);
    const Vector3 s = base->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, 32, 1e-3);
    EXPECT_NEAR(s.y, 32, 1e-3);
}

// A perspective camera: sizes follow the distance, the nearer quad hides the farther one
// whatever the draw order; base cameras draw in depth order; a camera's own target
// reads back to a PNG file.
TEST_F(GfxTest, PerspectiveDepthTestCameraOrderAndTargetToPng) {
    auto quad = [](const char* name, float size, float z, Color c, int layer) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition({0, 0, z});
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetMesh(Mesh::Quad(size, size));
        auto m = std::make_shared<Material>(Shader::Find("Unlit/Color"));
        m->SetMainColor(c);
        mr->SetMaterial(m);
    };
    // Nearer blue first, farther red second: the depth test keeps blue in front.
    quad("Near", 4, -5, {0, 0, 1, 1}, 0);
    quad("Far", 10, 0, {1, 0, 0, 1}, 0);

    GameObject* camGo = GameObject::Create("Perspective");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographic = false;
    cam->fieldOfView = 90; // half height = distance
    cam->backgroundColor = Color::Black();
    cam->cullingMask = 1u << 0;
    cam->depth = 0;

    // A later camera (depth 1) clears the top-right quarter green over it.
    GameObject* lateGo = GameObject::Create("Late");
    auto* late = lateGo->AddComponent<Camera>();
    late->orthographic = true;
    // Covers the right 16 columns and the top 16 rows. The viewport counts y from the bottom while
    // Pixel counts from the top, so it is probed at (60, 4).
    late->rect = {0.75f, 0.75f, 0.25f, 0.25f};
    late->backgroundColor = {0, 1, 0, 1};
    // No layer is selected, so the green can come just from this camera's clear.
    late->cullingMask = 0;
    // Higher depth renders later; in the opposite order the black clear of the full-size camera
    // would wipe the green out.
    late->depth = 1;

    Camera::RenderAll();
    // Far quad: 10 units at distance 10 of a 20-unit view, pixels 16..48; near quad: 4 of
    // a 10-unit view at distance 5, pixels 19.2..44.8.
    EXPECT_TRUE(Near(Pixel(32, 32), {0, 0, 1, 1})) << ToString(Pixel(32, 32));
    // x = 17 and x = 46 lie in the narrow red strips between the quads' edges, 16 to 19.2 and 44.8
    // to 48; x = 14 is just outside the far quad.
    EXPECT_TRUE(Near(Pixel(17, 32), {1, 0, 0, 1})) << ToString(Pixel(17, 32));
    EXPECT_TRUE(Near(Pixel(46, 40), {1, 0, 0, 1})) << ToString(Pixel(46, 40));
    EXPECT_TRUE(Near(Pixel(14, 32), {0, 0, 0, 1})) << ToString(Pixel(14, 32));
    EXPECT_TRUE(Near(Pixel(60, 4), {0, 1, 0, 1})) << "top-right: the later camera";
    EXPECT_TRUE(Near(Pixel(4, 60), {0, 0, 0, 1}));

    // The same view into a camera target of its own, read back to a PNG.
    late->SetEnabled(false);
    // Half the resolution with the same square aspect halves the pixel ranges: far quad 8 to 24,
    // near quad 9.6 to 22.4.
    cam->targetTexture =
        std::make_shared<RenderTexture>(RenderTextureDescriptor{32, 32, RenderTextureFormat::RGBA8, 24});
    Camera::RenderAll();
    const kestrel::test::TempDir dir("kestrel-camera-target");
    const std::string file = (dir / "target.png").string();
    ASSERT_TRUE(Graphics::SaveTargetPng(cam->targetTexture.get(), file));
    auto png = Texture2D::LoadFromFile(file);
    ASSERT_EQ(png->Width(), 32);
    EXPECT_TRUE(Near(png->GetPixel(16, 16), {0, 0, 1, 1})) << ToString(png->GetPixel(16, 16));
    // The centre of column 9 is at 9.5, just left of the near quad's edge at 9.6, so red is still
    // expected.
    EXPECT_TRUE(Near(png->GetPixel(9, 16), {1, 0, 0, 1})) << ToString(png->GetPixel(9, 16));
    EXPECT_TRUE(Near(png->GetPixel(2, 2), {0, 0, 0, 1}));
}

TEST_F(GfxTest, TransparentRenderersDrawBySortingLayerThenOrder) {
    GameObject* camGo = GameObject::Create("Cam");
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 1;
    camGo->transform()->SetPosition({0, 0, -10});
    auto solid = [](Color c) {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->SetPixel(0, 0, c);
        return t;
    };
    // B has the highest order but sits on the lower layer, and C is created last but has order -1.
    // Drawing goes B, C, A, so red ends on top; sorting by order alone would leave green, creation
    // order blue.
    struct Spec {
        const char* name;
        Color color;
        int layer, order;
    } specs[] = {{"A", Color::Red(), 1, 0}, {"B", Color::Green(), 0, 9}, {"C", Color::Blue(), 1, -1}};
    for (const auto& sp : specs) {
        auto* r = GameObject::Create(sp.name)->AddComponent<SpriteRenderer>();
        r->SetTexture(solid(sp.color));
        // One texel at 0.5 pixels per unit is 2 units wide, which fills the 2-unit view, so the
        // three sprites overlap at the centre.
        r->pixelsPerUnit = 0.5f;
        r->sortingLayer = sp.layer;
        r->sortingOrder = sp.order;
    }
    Camera::RenderAll();
    EXPECT_TRUE(Near(Pixel(32, 32), {1, 0, 0, 1})) << "layer 1 order 0 is drawn last";
}

} // namespace
