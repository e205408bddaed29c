// A frame of 20 full-screen copy-through passes at 1334 x 750 through the render
// pipeline (recording, the executor, pooled targets), against 20 copies of the same
// size issued straight to GL with the same shader, in the same run. Prints the ratio.
//
//   pipeline_bench [--benchmark_min_time=2]
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderPipeline.h"
#include "render/framework/CopyShader.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace engine;

namespace {

constexpr int kWidth = 1334;
constexpr int kHeight = 750;
constexpr int kPasses = 20;

std::unique_ptr<GfxDevice> g_device;

// Pass i copies camera -> ping (even i) or ping -> camera (odd i) through the material.
class CopyThroughPass : public RenderPass {
public:
    CopyThroughPass(int index, Material* material) : m_index(index), m_material(material) {
        renderPassEvent = RenderPassEvent::BeforeRenderingPostProcessing;
    }
    void Execute(RenderContext& context, RenderingData& data) override {
        static const int ping = NameId::Of("_BenchPing");
        CommandBuffer* cmd = CommandBufferPool::Get("CopyThroughPass");
        const auto camera = RenderTargetIdentifier::Camera();
        const auto temp = RenderTargetIdentifier::Temporary(ping);
        if (m_index == 0)
            cmd->GetTemporaryRT(ping, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0,
                                TargetFilter::Bilinear);
        if (m_index % 2 == 0)
            cmd->Blit(camera, temp, m_material, 0);
        else
            cmd->Blit(temp, camera, m_material, 0);
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }

private:
    int m_index;
    Material* m_material;
};

class CopyThroughFeature : public RendererFeature {
public:
    void Create() override {
        passes.clear();
        for (int i = 0; i < kPasses; ++i)
            passes.push_back(std::make_unique<CopyThroughPass>(i, material));
    }
    void AddRenderPasses(CameraRenderer& renderer, RenderingData&) override {
        for (auto& p : passes)
            renderer.EnqueuePass(p.get());
    }
    Material* material = nullptr;
    std::vector<std::unique_ptr<CopyThroughPass>> passes;
};

void BM_PipelineFrame(benchmark::State& state) {
    Material material(CopyShader::Get());
    auto target = std::make_shared<RenderTexture>(RenderTextureDescriptor{kWidth, kHeight}, "camera");
    GlFrameExecutor gl;
    gl.SetCameraTarget("CombatCamera", target);
    RenderPipeline pipeline;
    pipeline.executor = &gl;
    pipeline.renderer.drawSceneObjects = false;
    auto feature = std::make_unique<CopyThroughFeature>();
    feature->material = &material;
    pipeline.renderer.AddFeature(std::move(feature));
    CameraData camera = CameraData::Make("CombatCamera", kWidth, kHeight);
    camera.clearFlags = ClearNone;
    const std::vector<CameraData> cameras{camera};
    pipeline.RenderFrame(cameras); // warm-up: programs and pooled targets
    glFinish();
    for (auto _ : state) {
        pipeline.RenderFrame(cameras);
        glFinish();
    }
    state.counters["passes"] = kPasses;
}

GLuint Compile(GLenum type, const char* source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

void BM_RawGlCopies(benchmark::State& state) {
    const char* vs =
        "#version 300 es\nlayout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\n"
        "out vec2 v_uv;\nvoid main() { v_uv = a_uv; gl_Position = vec4(a_position.xy, 0.0, 1.0); }\n";
    const char* fs = "#version 300 es\nprecision highp float;\nuniform sampler2D _MainTex;\nin vec2 v_uv;\n"
                     "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, v_uv); }\n";
    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, vs));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(program);
    const float vertices[] = {-1, -1, 0, 0, 0, 3, -1, 0, 2, 0, -1, 3, 0, 0, 2};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));

    RenderTexture a(RenderTextureDescriptor{kWidth, kHeight}, "a");
    RenderTexture b(RenderTextureDescriptor{kWidth, kHeight}, "b");
    const GLuint fbo[2] = {a.Framebuffer(), b.Framebuffer()};
    const GLuint tex[2] = {a.GLHandle(), b.GLHandle()};
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "_MainTex"), 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    auto frame = [&] {
        for (int i = 0; i < kPasses; ++i) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo[(i + 1) % 2]);
            glViewport(0, 0, kWidth, kHeight);
            glBindTexture(GL_TEXTURE_2D, tex[i % 2]);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    state.counters["passes"] = kPasses;
}

BENCHMARK(BM_PipelineFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawGlCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    g_device =
        GfxDevice::Create({.mode = DeviceMode::Headless, .width = kWidth, .height = kHeight, .vsync = false});
    std::printf("device: %s\n", g_device->RendererName().c_str());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto p = reporter.times.find("BM_PipelineFrame/real_time");
    const auto r = reporter.times.find("BM_RawGlCopies/real_time");
    if (p != reporter.times.end() && r != reporter.times.end() && r->second > 0)
        std::printf("pipeline frame / raw GL copies = %.3f (target <= 1.1)\n", p->second / r->second);
    benchmark::Shutdown();
    g_device.reset();
    return 0;
}
