// A frame of 20 full-screen copy-through passes at 1334 x 750 through the render
// pipeline (recording, the executor, pooled targets), against 20 copies of the same
// size issued straight to GL with the same shader, in the same run. Prints the ratio of
// the two benchmarks and of medians over alternated frames (steadier on a busy machine).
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

using namespace engine;

namespace {

constexpr int kWidth = 1334;
constexpr int kHeight = 750;
// Even, so the last pass (19) writes back to the camera target. Both sides loop on this constant,
// which keeps their copy counts equal.
constexpr int kPasses = 20;

// Must exist before a PipelineFrame or RawFrame is built, since their constructors issue GL calls,
// and must outlast them for their clean-up.
std::unique_ptr<GfxDevice> g_device;

// Pass i copies camera -> ping (even i) or ping -> camera (odd i) through the material.
class CopyThroughPass : public RenderPass {
public:
    CopyThroughPass(int index, Material* material) : m_index(index), m_material(material) {
        // The passes share one event, so only the order in which the feature enqueues them sets
        // them apart.
        renderPassEvent = RenderPassEvent::BeforeRenderingPostProcessing;
    }
    void Execute(RenderContext& context, RenderingData& data) override {
        // Static, so the name is looked up once and all passes refer to the same temporary target.
        static const int ping = NameId::Of("_BenchPing");
        CommandBuffer* cmd = CommandBufferPool::Get("CopyThroughPass");
        const auto camera = RenderTargetIdentifier::Camera();
        const auto temp = RenderTargetIdentifier::Temporary(ping);
        // Only the first pass requests the target; the other 19 reach it through the same id, so
        // pass 0 has to run before them.
        if (m_index == 0)
            cmd->GetTemporaryRT(ping, data.cameraData.pixelWidth, data.cameraData.pixelHeight, 0,
                                TargetFilter::Bilinear);
        if (m_index % 2 == 0)
            cmd->Blit(camera, temp, m_material, 0);
        else
            cmd->Blit(temp, camera, m_material, 0);
        // The commands are handed over before the buffer returns to the pool, where the next pass
        // may pick it up again.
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
        // Clearing first keeps a repeated Create from doubling the passes.
        passes.clear();
        for (int i = 0; i < kPasses; ++i)
            passes.push_back(std::make_unique<CopyThroughPass>(i, material));
    }
    void AddRenderPasses(CameraRenderer& renderer, RenderingData&) override {
        // The renderer gets raw pointers; the feature keeps ownership, so it must stay alive while
        // a frame uses them.
        for (auto& p : passes)
            renderer.EnqueuePass(p.get());
    }
    // Not owned. Create copies the pointer into each pass, so it has to be set before Create runs.
    Material* material = nullptr;
    std::vector<std::unique_ptr<CopyThroughPass>> passes;
};

// The pipeline side: a camera whose frame is the 20 passes, nothing else.
class PipelineFrame {
public:
    PipelineFrame() : m_material(CopyShader::Get()) {
        // The target is registered under the same camera name as the CameraData below; the two
        // strings must stay equal.
        m_gl.SetCameraTarget("CombatCamera", std::make_shared<RenderTexture>(
                                                 RenderTextureDescriptor{kWidth, kHeight}, "camera"));
        m_pipeline.executor = &m_gl;
        // Leaves scene drawing out, as the raw side has no counterpart for it.
        m_pipeline.renderer.drawSceneObjects = false;
        auto feature = std::make_unique<CopyThroughFeature>();
        feature->material = &m_material;
        m_pipeline.renderer.AddFeature(std::move(feature));
        CameraData camera = CameraData::Make("CombatCamera", kWidth, kHeight);
        // No clear is requested because RawFrame does none either.
        camera.clearFlags = ClearNone;
        m_cameras = {camera};
        Run(); // warm-up: programs and pooled targets
    }
    void Run() {
        m_pipeline.RenderFrame(m_cameras);
        // Waits for the GPU to finish, so the measured time covers the drawing itself and not just
        // handing over the commands.
        glFinish();
    }

private:
    // Declaration order matters: members are destroyed in reverse, so the pipeline goes before the
    // executor and the material it points to.
    Material m_material;
    GlFrameExecutor m_gl;
    RenderPipeline m_pipeline;
    std::vector<CameraData> m_cameras;
};

GLuint Compile(GLenum type, const char* source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// The reference: the same copies with the same shader, issued straight to GL.
class RawFrame {
public:
    RawFrame()
        : m_a(RenderTextureDescriptor{kWidth, kHeight}, "a"),
          m_b(RenderTextureDescriptor{kWidth, kHeight}, "b") {
        const char* vs =
            "#version 300 es\nlayout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\n"
            "out vec2 v_uv;\nvoid main() { v_uv = a_uv; gl_Position = vec4(a_position.xy, 0.0, 1.0); }\n";
        const char* fs =
            "#version 300 es\nprecision highp float;\nuniform sampler2D _MainTex;\nin vec2 v_uv;\n"
            "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, v_uv); }\n";
        m_program = glCreateProgram();
        glAttachShader(m_program, Compile(GL_VERTEX_SHADER, vs));
        glAttachShader(m_program, Compile(GL_FRAGMENT_SHADER, fs));
        glLinkProgram(m_program);
        // One oversized triangle, five floats per vertex (x, y, z, u, v), covers the whole
        // viewport. Its edge runs from x = -1 to 3 while u runs from 0 to 2, so at the right
        // border, x = 1, u is exactly 1. The rest is clipped.
        const float vertices[] = {-1, -1, 0, 0, 0, 3, -1, 0, 2, 0, -1, 3, 0, 0, 2};
        glGenVertexArrays(1, &m_vao);
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // The stride is 20 bytes: position takes the first 12 and the uv pair starts at offset 12.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glBindVertexArray(0);
        // Names are fetched once here, so Run spends no time on these lookups.
        m_fbo[0] = m_a.Framebuffer();
        m_fbo[1] = m_b.Framebuffer();
        m_tex[0] = m_a.GLHandle();
        m_tex[1] = m_b.GLHandle();
        // Warm-up, matching the one in PipelineFrame, so first-use costs stay out of the timings.
        Run();
    }
    ~RawFrame() {
        glDeleteBuffers(1, &m_vbo);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteProgram(m_program);
    }
    void Run() {
        glUseProgram(m_program);
        glUniform1i(glGetUniformLocation(m_program, "_MainTex"), 0);
        glBindVertexArray(m_vao);
        // Set on every run because PairedComparison alternates this with the pipeline on the same
        // context, which may leave other state behind.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        for (int i = 0; i < kPasses; ++i) {
            // Source and destination swap each time: copy 0 reads a and writes b, copy 1 reads b
            // and writes a. A texture is never sampled while it is the target, which GL leaves
            // undefined.
            glBindFramebuffer(GL_FRAMEBUFFER, m_fbo[(i + 1) % 2]);
            glViewport(0, 0, kWidth, kHeight);
            glBindTexture(GL_TEXTURE_2D, m_tex[i % 2]);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glFinish();
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

private:
    // These own the textures and framebuffers; m_fbo and m_tex only hold their names, so the
    // destructor doesn't delete those.
    RenderTexture m_a, m_b;
    GLuint m_program = 0, m_vao = 0, m_vbo = 0;
    GLuint m_fbo[2] = {}, m_tex[2] = {};
};

void BM_PipelineFrame(benchmark::State& state) {
    // Built outside the timed loop, which keeps set-up and the warm-up frame out of the result.
    PipelineFrame frame;
    for (auto _ : state)
        frame.Run();
    state.counters["passes"] = kPasses;
}

void BM_RawGlCopies(benchmark::State& state) {
    RawFrame frame;
    for (auto _ : state)
        frame.Run();
    state.counters["passes"] = kPasses;
}

// Frames of both kinds alternated, so a busy machine slows both alike; medians.
void PairedComparison(int rounds) {
    PipelineFrame pipeline;
    RawFrame raw;
    std::vector<double> p, r;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        pipeline.Run();
        // t1 both ends the pipeline's interval and starts the raw one, so the two frames run back
        // to back.
        auto t1 = std::chrono::steady_clock::now();
        raw.Run();
        auto t2 = std::chrono::steady_clock::now();
        p.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        r.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    std::sort(p.begin(), p.end());
    std::sort(r.begin(), r.end());
    // With 60 rounds this takes index 30, the upper of the two middle values.
    const double pm = p[p.size() / 2], rm = r[r.size() / 2];
    std::printf(
        "paired, %d rounds: pipeline frame %.2f ms, raw GL copies %.2f ms, ratio %.3f (target <= 1.1)\n",
        rounds, pm, rm, pm / rm);
}

// Wall time is used because CPU time can miss the wait for the GPU. It also adds the "/real_time"
// suffix that main looks the results up by.
BENCHMARK(BM_PipelineFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawGlCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregate rows are skipped. Both benchmarks report in milliseconds, so their stored
        // times can be divided directly. The base call keeps the normal console output.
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
    // A command-line filter can leave either benchmark out; the ratio is then not printed, but the
    // paired comparison still runs.
    if (p != reporter.times.end() && r != reporter.times.end() && r->second > 0)
        std::printf("sequential: pipeline frame / raw GL copies = %.3f\n", p->second / r->second);
    PairedComparison(60);
    benchmark::Shutdown();
    // Released here, after PairedComparison has destroyed its GL objects, rather than during
    // static destruction.
    g_device.reset();
    return 0;
}
