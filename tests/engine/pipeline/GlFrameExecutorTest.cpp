// Recorded frames executed on the headless device (llvmpipe): pixels of copies through
// material passes, and the temporary-target pool after the frame.
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/core/Log.h"
#include "engine/gfx/BuiltinShaders.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"
#include "engine/pipeline/RenderPipeline.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Pass 0 tints its input, pass 1 adds a quarter of blue on top.
const std::string kTintShader = std::string(R"(Shader "Test/TintThenAdd"
Pass "Tint"
ZWrite Off
ZTest Always
Cull Off
)") + builtin::kFullScreenVertex +
                                R"(#fragment
uniform sampler2D _MainTex;
uniform vec4 _Tint;
in vec2 v_uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, v_uv) * _Tint; }
Pass "Add"
Blend One One
ZWrite Off
ZTest Always
Cull Off
#vertex
layout(location = 0) in vec3 a_position;
void main() { gl_Position = vec4(a_position.xy, 0.0, 1.0); }
#fragment
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 0.0, 0.25, 0.0); }
)";

// Copies the camera image into a half-size temporary and back through the material.
class CopyThroughPass : public RenderPass {
public:
    // Records the copies into a pooled command buffer, hands it to the context and only then
    // returns it to the pool. For the 64x32 camera the temporary is 32x16.
    void Execute(RenderContext& context, RenderingData& data) override {
        CommandBuffer* cmd = CommandBufferPool::Get("CopyThroughPass");
        const int temp = NameId::Of("CopyThroughTempRT");
        cmd->GetTemporaryRT(temp, data.cameraData.pixelWidth / 2, data.cameraData.pixelHeight / 2, 0,
                            TargetFilter::Bilinear);
        // The image goes through a temporary because a draw may not sample the texture it is
        // rendering to.
        cmd->Blit(RenderTargetIdentifier::Camera(), RenderTargetIdentifier::Temporary(temp));
        cmd->Blit(RenderTargetIdentifier::Temporary(temp), RenderTargetIdentifier::Camera(), material, pass);
        // When the release is left out, the executor has to take the target back itself at the end
        // of the frame.
        if (!keepToEndOfFrame)
            cmd->ReleaseTemporaryRT(temp);
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
    // Not owned: the fixture's shared_ptr keeps the material alive.
    Material* material = nullptr;
    // -1 runs every pass of the material in order; 0 or higher runs just that one.
    int pass = -1;
    bool keepToEndOfFrame = false;
};

class CopyThroughFeature : public RendererFeature {
public:
    // SetUp dereferences pass right after AddFeature returns, so Create has to run inside
    // AddFeature.
    void Create() override { pass = std::make_unique<CopyThroughPass>(); }
    void AddRenderPasses(CameraRenderer& renderer, RenderingData&) override {
        // The renderer gets a plain pointer and the feature keeps ownership, so the same pass
        // object is queued again each frame.
        if (enable)
            renderer.EnqueuePass(pass.get());
    }
    bool enable = true;
    std::unique_ptr<CopyThroughPass> pass;
};

class GlFrameExecutorTest : public ::testing::Test {
protected:
    // One device serves the whole suite; each test builds its own executor, pipeline and target on
    // it.
    static void SetUpTestSuite() { s_device = kestrel::test::HeadlessDevice(64, 32); }
    static void TearDownTestSuite() { s_device.reset(); }

    void SetUp() override {
        material = std::make_shared<Material>(Shader::Parse(kTintShader, "TintThenAdd"));
        // Halves red and leaves the other channels alone, so a tinted pixel is easy to tell from
        // an untouched one.
        material->SetVector("_Tint", {0.5f, 1.0f, 1.0f, 1.0f});
        target = std::make_shared<RenderTexture>(
            RenderTextureDescriptor{.width = 64, .height = 32, .colorFormat = RenderTextureFormat::RGBA8},
            "camera");
        // Without scene objects the picture consists only of the clear colour and what the test's
        // passes do to it.
        pipeline.renderer.drawSceneObjects = false;
        pipeline.executor = &gl;
        feature = pipeline.renderer.AddFeature<CopyThroughFeature>();
        feature->pass->material = material.get();
        // The executor finds the target by camera name, so this string must match the one given to
        // CameraData::Make.
        gl.SetCameraTarget("CombatCamera", target);
        camera = CameraData::Make("CombatCamera", 64, 32);
        camera.backgroundColor = Color(0.8f, 0.4f, 0.2f, 1.0f);
    }

    // The whole image has one colour in these tests, so the middle pixel of 64x32 stands for all
    // of it.
    Color Centre() const { return target->ReadPixels()->GetPixel(32, 16); }

    static std::unique_ptr<GfxDevice> s_device;
    std::shared_ptr<Material> material;
    std::shared_ptr<RenderTexture> target;
    // Declared before pipeline, which holds a plain pointer to it, so the executor is destroyed
    // after the pipeline.
    GlFrameExecutor gl;
    RenderPipeline pipeline;
    CopyThroughFeature* feature = nullptr;
    CameraData camera;
};
std::unique_ptr<GfxDevice> GlFrameExecutorTest::s_device;

// Allows two steps of an 8-bit channel, since values such as 0.45 (114.75 of 255) cannot be stored
// exactly. Alpha is not compared.
void ExpectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 2.0 / 255) << "red";
    EXPECT_NEAR(actual.g, expected.g, 2.0 / 255) << "green";
    EXPECT_NEAR(actual.b, expected.b, 2.0 / 255) << "blue";
}

TEST_F(GlFrameExecutorTest, CopyThroughEveryPassOfAMaterial) {
    // The clear colour (0.8, 0.4, 0.2) times the tint (0.5, 1, 1) gives (0.4, 0.4, 0.2); the
    // additive pass then raises blue by 0.25 to 0.45.
    pipeline.RenderFrame({camera});
    // Tinted by pass 0, then pass 1 adds blue.
    ExpectColor(Centre(), Color(0.4f, 0.4f, 0.45f));
    EXPECT_EQ(gl.Pool().InUse(), 0);
}

TEST_F(GlFrameExecutorTest, CopyThroughOnePassOfAMaterialAndPlainClear) {
    // With the tint pass alone, blue stays at 0.2.
    feature->pass->pass = 0;
    pipeline.RenderFrame({camera});
    ExpectColor(Centre(), Color(0.4f, 0.4f, 0.2f));

    // With the feature off, the plain clear colour must return: nothing of the previous frame's
    // tinted picture may remain.
    feature->enable = false;
    pipeline.RenderFrame({camera});
    ExpectColor(Centre(), Color(0.8f, 0.4f, 0.2f));
}

TEST_F(GlFrameExecutorTest, TargetsKeptToTheEndOfTheFrameAreReleasedThenAndReused) {
    feature->pass->keepToEndOfFrame = true;
    pipeline.RenderFrame({camera});
    EXPECT_EQ(gl.Pool().InUse(), 0);
    EXPECT_EQ(gl.Pool().Allocated(), 1);
    // Two cameras in one frame each ask for the temporary, yet one texture is enough for both, and
    // it is the one left idle by the frame before.
    pipeline.RenderFrame({camera, camera});
    EXPECT_EQ(gl.Pool().Allocated(), 1);

    // Disabled: nothing is acquired, and idle targets are freed after a few frames.
    feature->enable = false;
    // Six frames without a request are enough for the pool to free its idle texture, so Allocated
    // drops from 1 to 0.
    for (int i = 0; i < 6; ++i)
        pipeline.RenderFrame({camera});
    EXPECT_EQ(gl.Pool().InUse(), 0);
    EXPECT_EQ(gl.Pool().Allocated(), 0);
}

TEST_F(GlFrameExecutorTest, GlobalsAndProfilingScopesReachTheDevice) {
    class GlobalsPass : public RenderPass {
    public:
        void Execute(RenderContext& context, RenderingData&) override {
            CommandBuffer* cmd = CommandBufferPool::Get("GlobalsPass");
            {
                // The inner braces end the scope while cmd is still held, before the buffer is
                // executed and given back to the pool.
                ProfilingScope scope(cmd, "GlobalsPass");
                cmd->SetGlobalFloat("_TestFloat", 0.75f);
                cmd->SetGlobalInt("_TestInt", 3);
                cmd->SetGlobalVector("_TestVector", {1, 2, 3, 4});
                cmd->SetGlobalFloatArray("_TestArray", {1, 2});
                // Set as an identifier, not as a texture. The executor resolves it, so the global
                // read back later is the camera's real target.
                cmd->SetGlobalTexture("_TestCamera", RenderTargetIdentifier::Camera());
            }
            context.ExecuteCommandBuffer(*cmd);
            CommandBufferPool::Release(cmd);
        }
    };
    class GlobalsFeature : public RendererFeature {
    public:
        void Create() override { pass = std::make_unique<GlobalsPass>(); }
        void AddRenderPasses(CameraRenderer& r, RenderingData&) override { r.EnqueuePass(pass.get()); }
        std::unique_ptr<GlobalsPass> pass;
    };
    // Turns the copy feature off so that GlobalsPass is the only pass the test adds to the frame.
    feature->enable = false;
    pipeline.renderer.AddFeature<GlobalsFeature>();
    pipeline.RenderFrame({camera});
    // The globals are read after the frame has finished: values set by a command buffer stay in
    // place until something overwrites them.
    EXPECT_FLOAT_EQ(Shader::Globals().GetFloat("_TestFloat"), 0.75f);
    EXPECT_EQ(Shader::Globals().GetInt("_TestInt"), 3);
    EXPECT_EQ(Shader::Globals().GetVector("_TestVector"), Vector4(1, 2, 3, 4));
    EXPECT_EQ(Shader::Globals().GetFloatArray("_TestArray"), (std::vector<float>{1, 2}));
    EXPECT_EQ(Shader::Globals().GetTexture("_TestCamera").get(), target.get());
    ASSERT_EQ(gl.Samples().size(), 1u);
    EXPECT_EQ(gl.Samples()[0].name, "GlobalsPass");
    EXPECT_EQ(gl.Samples()[0].camera, "CombatCamera");
}

TEST_F(GlFrameExecutorTest, AMissingTemporaryIsReportedOnceAndTheCopySkipped) {
    class MissingPass : public RenderPass {
    public:
        void Execute(RenderContext& context, RenderingData&) override {
            CommandBuffer* cmd = CommandBufferPool::Get("MissingPass");
            // This name is never acquired with GetTemporaryRT. It is used once as source and once
            // as destination, so two copies fail, but the log must hold a single error.
            const auto missing = RenderTargetIdentifier::Temporary("NeverAcquiredRT");
            cmd->Blit(missing, RenderTargetIdentifier::Camera());
            cmd->Blit(RenderTargetIdentifier::Camera(), missing);
            context.ExecuteCommandBuffer(*cmd);
            CommandBufferPool::Release(cmd);
        }
    };
    class MissingFeature : public RendererFeature {
    public:
        void Create() override { pass = std::make_unique<MissingPass>(); }
        void AddRenderPasses(CameraRenderer& r, RenderingData&) override { r.EnqueuePass(pass.get()); }
        std::unique_ptr<MissingPass> pass;
    };
    feature->enable = false;
    pipeline.renderer.AddFeature<MissingFeature>();
    // The error is expected, so it is kept off stderr for this frame and checked through the
    // capture instead. Output is switched back on before the assertions run.
    Log::SetStderrEnabled(false);
    auto log = LogCapture::Install();
    pipeline.RenderFrame({camera});
    log->Uninstall();
    Log::SetStderrEnabled(true);
    EXPECT_EQ(log->Texts(LogLevel::Error),
              (std::vector<std::string>{"temporary target NeverAcquiredRT is not "
                                        "allocated (camera \"CombatCamera\")"}));
    // The source went missing, so the camera keeps its cleared picture.
    ExpectColor(Centre(), Color(0.8f, 0.4f, 0.2f));
}

} // namespace
