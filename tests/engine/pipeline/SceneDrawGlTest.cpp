// DrawRenderers against real scene renderers on the headless device: the renderer's
// own scene steps, then a mask attachment that draws one layer's tagged passes, with
// and without an override material.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/BuiltinShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/SceneRendererSource.h"
#include "tests/support/HeadlessEngineFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Two passes told apart by their LightMode tag. The ordinary scene steps draw the first in _Color;
// the white MapCloud pass appears only when a pass asks for that tag, as MaskPass does.
const std::string kTagged = std::string(R"(Shader "Test/Tagged"
Pass "Forward"
Tags "LightMode"="UniversalForward"
Cull Off
)") + builtin::kObjectVertex +
                            R"(#fragment
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
Pass "Cloud"
Tags "LightMode"="MapCloud"
Cull Off
)" + builtin::kObjectVertex +
                            R"(#fragment
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Writes a constant 0.5, so its result cannot be confused with the 1.0 of the quad's own MapCloud
// pass.
const std::string kMaskWrite = std::string(R"(Shader "Test/MaskWrite"
Pass "Mask"
Cull Off
)") + builtin::kObjectVertex + R"(#fragment
out vec4 fragColor;
void main() { fragColor = vec4(0.5); }
)";

class MaskPass : public RenderPass {
public:
    // Runs after the scene has been drawn, so the final copy in Execute replaces the finished
    // picture.
    MaskPass() { renderPassEvent = RenderPassEvent::AfterRenderingTransparents; }
    // Acquires a half-size, single-channel mask (32x16 for the 64x32 camera) and makes it this
    // pass's target. It is cleared to black, so wherever no quad is drawn the mask reads 0.
    void Configure(CommandBuffer& cmd, const TargetDescriptor& camera) override {
        handle.Init("_TestMask");
        cmd.GetTemporaryRT(handle.id,
                           TargetDescriptor{camera.width / 2, camera.height / 2, TargetFormat::R8, 0},
                           TargetFilter::Bilinear);
        ConfigureTarget(handle.Identifier());
        ConfigureClear(ClearColor, Color(0, 0, 0, 1));
    }
    void Execute(RenderContext& context, RenderingData&) override {
        CommandBuffer* cmd = CommandBufferPool::Get("MaskPass");
        // Bit 2 admits layer 2 only, so cloudB is drawn and cloudA on layer 1 is left out.
        FilteringSettings filtering{RenderQueueRange::all(), 1u << 2};
        // With overrideMaterial null, each renderer uses its own pass tagged MapCloud; otherwise
        // the override's pass is drawn in its place.
        DrawingSettings drawing{
            {NameId::Of("MapCloud")}, SortingCriteria::CommonTransparent, overrideMaterial, 0};
        cmd->DrawRenderers(drawing, filtering);
        // The R8 mask holds red alone, and the missing green and blue read as 0. A mask value of 1
        // therefore shows up as (1, 0, 0) in the camera image.
        cmd->Blit(handle.Identifier(), RenderTargetIdentifier::Camera());
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
    void FrameCleanup(CommandBuffer& cmd) override {
        if (handle != RenderTargetHandle::CameraTarget())
            cmd.ReleaseTemporaryRT(handle.id);
        // Resetting the handle makes another cleanup without a new Configure release nothing, so
        // the target is not given back twice.
        handle = RenderTargetHandle::CameraTarget();
    }
    RenderTargetHandle handle;
    Material* overrideMaterial = nullptr;
};

class MaskFeature : public RendererFeature {
public:
    void Create() override { pass = std::make_unique<MaskPass>(); }
    void AddRenderPasses(CameraRenderer& r, RenderingData& d) override {
        // The pass is queued only for the camera whose name matches, and only once a test has
        // switched it on.
        if (enable && CameraNameMatches("obj_mapCamera", d.cameraData.name))
            r.EnqueuePass(pass.get());
    }
    bool enable = false;
    std::unique_ptr<MaskPass> pass;
};

class SceneDrawGlTest : public kestrel::test::HeadlessEngineFixture {
protected:
    void SetUp() override {
        Open(64, 32, {.screenWidth = 64, .screenHeight = 32});
        GameObject* camGo = GameObject::Create("obj_mapCamera");
        camGo->transform()->SetPosition({0, 0, -10});
        auto* cam = camGo->AddComponent<Camera>();
        cam->orthographic = true;
        // The view is 2 units high and, at 64x32, 4 units wide, so one unit is 16 pixels. The
        // one-unit quads at x = -1 and x = 1 are centred on pixels 16 and 48, and pixel 32 between
        // them shows the background.
        cam->orthographicSize = 1;
        cam->backgroundColor = Color(0, 0, 0, 1);
        target = std::make_shared<RenderTexture>(RenderTextureDescriptor{
            .width = 64, .height = 32, .colorFormat = RenderTextureFormat::RGBA8, .depthBits = 24});
        cam->targetTexture = target;
        // Layers 1 and 2 only: the quad a test puts on layer 5 stays invisible to this camera.
        cam->cullingMask = (1u << 1) | (1u << 2);
        baseCamera = cam;
        tagged = Shader::Parse(kTagged, "Tagged");
        AddQuad("cloudA", 1, -1.0f, Color(1, 0, 0, 1));
        AddQuad("cloudB", 2, 1.0f, Color(0, 1, 0, 1));
        overrideMaterial = std::make_shared<Material>(Shader::Parse(kMaskWrite, "MaskWrite"));
        pipeline.executor = &gl;
        // Gives the executor the live scene objects as the renderers to draw from.
        gl.renderers = &scene;
        feature = pipeline.renderer.AddFeature<MaskFeature>();
    }
    void AddQuad(const char* name, int layer, float x, Color color,
                 std::shared_ptr<Shader> shader = nullptr) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition({x, 0, 0});
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMesh(Mesh::Quad(1, 1));
        // Each quad gets a material of its own, so setting one colour does not change the others.
        // Without an explicit shader it uses the two-pass tagged one.
        auto mat = std::make_shared<Material>(shader ? shader : tagged);
        mat->SetColor("_Color", color);
        r->SetMaterial(mat);
    }
    // Red channel at the left quad, between the quads and at the right quad.
    std::vector<Color> Row() {
        auto pixels = target->ReadPixels();
        return {pixels->GetPixel(16, 16), pixels->GetPixel(32, 16), pixels->GetPixel(48, 16)};
    }

    std::shared_ptr<RenderTexture> target;
    std::shared_ptr<Shader> tagged;
    std::shared_ptr<Material> overrideMaterial;
    GlFrameExecutor gl;
    SceneRendererSource scene;
    RenderPipeline pipeline;
    MaskFeature* feature = nullptr;
    Camera* baseCamera = nullptr;
};

// Three 8-bit steps of tolerance: 0.5 is not exactly representable in the mask (127 or 128 of
// 255), and the value is then copied once more.
void ExpectColor(Color actual, Color expected, const char* where) {
    EXPECT_NEAR(actual.r, expected.r, 3.0 / 255) << where;
    EXPECT_NEAR(actual.g, expected.g, 3.0 / 255) << where;
    EXPECT_NEAR(actual.b, expected.b, 3.0 / 255) << where;
}

TEST_F(SceneDrawGlTest, RendererDrawsTheSceneThenAMaskPassDrawsOneLayersTaggedPasses) {
    // The first frame runs with the mask feature off and shows the forward colours. White at the
    // quads would mean that the MapCloud pass had been drawn as well.
    pipeline.RenderSceneCameras();
    ASSERT_EQ(pipeline.LastFrame().cameras.size(), 1u);
    std::vector<Color> row = Row();
    ExpectColor(row[0], {1, 0, 0}, "left quad, forward pass");
    ExpectColor(row[1], {0, 0, 0}, "background");
    ExpectColor(row[2], {0, 1, 0}, "right quad, forward pass");

    feature->enable = true;
    pipeline.RenderSceneCameras();
    row = Row();
    ExpectColor(row[0], {0, 0, 0}, "left quad: its layer is filtered out");
    ExpectColor(row[1], {0, 0, 0}, "mask clear");
    ExpectColor(row[2], {1, 0, 0}, "right quad: its own MapCloud pass into the R8 mask");

    // The pass keeps a plain pointer; the fixture's shared_ptr owns the material.
    feature->pass->overrideMaterial = overrideMaterial.get();
    pipeline.RenderSceneCameras();
    ExpectColor(Row()[2], {0.5f, 0, 0}, "right quad: the override material's pass");
    // Checked after frames that used the mask, so it shows that FrameCleanup gave the temporary
    // back.
    EXPECT_EQ(gl.Pool().InUse(), 0);
}

TEST_F(SceneDrawGlTest, OverlayCamerasOfTheStackDrawOverTheBaseCamerasFrame) {
    GameObject* overlayGo = GameObject::Create("UICamera");
    overlayGo->transform()->SetPosition({0, 0, -10});
    auto* overlay = overlayGo->AddComponent<Camera>();
    overlay->orthographic = true;
    overlay->orthographicSize = 1;
    overlay->renderType = CameraRenderType::Overlay;
    overlay->clearFlags = CameraClearFlags::SolidColor; // an overlay never clears colour
    // White would be noticed at once: if the overlay cleared colour, the pixels at 16 and 48 would
    // no longer show the base camera's red and green quads.
    overlay->backgroundColor = Color(1, 1, 1, 1);
    overlay->cullingMask = 1u << 5;
    // The overlay is drawn only through this stack and has no target of its own; its picture lands
    // in the base camera's texture.
    baseCamera->cameraStack.push_back(overlay);
    // Centred at x = 0, this quad covers about pixels 24 to 40, which is the gap between the other
    // two. Only the overlay's mask includes layer 5, so blue at pixel 32 proves that the overlay
    // was drawn.
    AddQuad("ui", 5, 0.0f, Color(0, 0, 1, 1), Shader::Find("Unlit/Color"));

    pipeline.RenderSceneCameras();
    ASSERT_EQ(pipeline.LastFrame().cameras.size(), 1u) << "overlays are not pipeline cameras";
    const std::vector<Color> row = Row();
    ExpectColor(row[0], {1, 0, 0}, "base camera's quad");
    ExpectColor(row[1], {0, 0, 1}, "overlay's quad");
    ExpectColor(row[2], {0, 1, 0}, "base camera's quad");
    // Drawing into the base camera's target must leave the overlay component's own settings as
    // they were.
    EXPECT_EQ(overlay->targetTexture, nullptr);
    EXPECT_EQ(overlay->clearFlags, CameraClearFlags::SolidColor);
}

} // namespace
