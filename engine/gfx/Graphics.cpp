/*
 * Turns engine-level drawing calls into GL ES 3.0 commands, with one shared State behind them
 * holding the target, viewport, matrices, counters and blit helpers. A caller picks a target, sets
 * the matrices, then draws. DrawMesh, DrawMeshRange and Blit all end in Draw, which picks the
 * compiled pass, applies its fixed-function state, fills the uniforms and issues the indexed draw.
 * Target and matrices set earlier are read again at draw time, so their order relative to the draw
 * matters. Without a current GL context, the calls that need GL return early, while the target,
 * viewport and matrices are still recorded.
 */
#include "engine/gfx/Graphics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/GLContext.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"

#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <cstring>

namespace engine {
namespace {

// What the drawing calls remember between each other; a single instance serves the whole process
// rather than one per device or thread.
struct State {
    // Not owned: the caller must keep it alive while it is active. Null stands for the device's
    // back buffer.
    RenderTexture* target = nullptr;
    Rect viewport{};
    Matrix4x4 view, projection, viewProjection;
    RenderStats stats;
    // Made by the first Blit that needs them and dropped by ReleaseDeviceObjects.
    std::shared_ptr<Mesh> blitMesh;
    std::shared_ptr<Material> blitMaterial, errorMaterial;
};

// Built on first use, so static initialisers elsewhere may call into Graphics without depending on
// initialisation order.
State& S() {
    static State s;
    return s;
}

GLenum Factor(BlendFactor f) {
    switch (f) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstColor:
        return GL_DST_COLOR;
    case BlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

GLenum Compare(CompareFunc f) {
    switch (f) {
    case CompareFunc::Always:
        return GL_ALWAYS;
    case CompareFunc::Less:
        return GL_LESS;
    case CompareFunc::LEqual:
        return GL_LEQUAL;
    case CompareFunc::Equal:
        return GL_EQUAL;
    case CompareFunc::GEqual:
        return GL_GEQUAL;
    case CompareFunc::Greater:
        return GL_GREATER;
    case CompareFunc::NotEqual:
        return GL_NOTEQUAL;
    case CompareFunc::Never:
        return GL_NEVER;
    }
    return GL_ALWAYS;
}

// Sets blending, depth and culling explicitly in both directions, so nothing leaks in from the
// pass drawn before.
void ApplyState(const RenderState& rs) {
    if (rs.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(Factor(rs.src), Factor(rs.dst));
    } else {
        glDisable(GL_BLEND);
    }
    glDepthMask(rs.zWrite ? GL_TRUE : GL_FALSE);
    // GL writes no depth while the depth test is disabled. A pass that always passes but still
    // writes depth therefore keeps the test enabled with GL_ALWAYS; only Always without writes can
    // switch it off.
    if (rs.zTest == CompareFunc::Always && !rs.zWrite) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Compare(rs.zTest));
    }
    if (rs.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(rs.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

// The first set that has the name wins: per-draw values, then the material's, then the shader
// globals. Returns null when none has it.
const ShaderProperties::Value* Lookup(const std::string& name, const ShaderProperties* extra,
                                      const ShaderProperties& material) {
    if (extra)
        if (const auto* v = extra->Find(name))
            return v;
    if (const auto* v = material.Find(name))
        return v;
    return Shader::Globals().Find(name);
}

// Converts a stored value to the type the shader declares. A null value or an unsuitable type
// uploads nothing, and since GL keeps uniform values per program, the uniform then holds whatever
// an earlier draw gave it.
void SetUniform(const Shader::Uniform& u, const ShaderProperties::Value* v) {
    if (!v)
        return;
    const int loc = u.location;
    switch (u.type) {
    case GL_FLOAT:
        // Arrays are copied so they can be cut or zero-padded to the declared size: 3 floats for a
        // float[5] upload as those 3 and two zeros. Without this GL would read past the end of a
        // shorter vector.
        if (u.size > 1 && std::holds_alternative<std::vector<float>>(*v)) {
            std::vector<float> a = std::get<std::vector<float>>(*v);
            a.resize(static_cast<size_t>(u.size), 0.0f);
            glUniform1fv(loc, u.size, a.data());
        } else if (std::holds_alternative<float>(*v)) {
            glUniform1f(loc, std::get<float>(*v));
        } else if (std::holds_alternative<int>(*v)) {
            glUniform1f(loc, static_cast<float>(std::get<int>(*v)));
        }
        break;
    case GL_INT:
    case GL_BOOL:
        if (std::holds_alternative<int>(*v))
            glUniform1i(loc, std::get<int>(*v));
        else if (std::holds_alternative<float>(*v))
            glUniform1i(loc, static_cast<int>(std::get<float>(*v)));
        break;
    case GL_FLOAT_VEC2:
    case GL_FLOAT_VEC3:
    case GL_FLOAT_VEC4: {
        std::vector<Vector4> a;
        if (std::holds_alternative<Vector4>(*v))
            a.push_back(std::get<Vector4>(*v));
        else if (std::holds_alternative<std::vector<Vector4>>(*v))
            a = std::get<std::vector<Vector4>>(*v);
        else
            break;
        // Matches the declared array size, so the upload of u.size elements below stays inside the
        // vector. A single vector becomes element 0 and the rest are default vectors.
        a.resize(static_cast<size_t>(u.size));
        const int n = u.size;
        if (u.type == GL_FLOAT_VEC4) {
            glUniform4fv(loc, n, &a[0].x);
        } else {
            const int comps = u.type == GL_FLOAT_VEC3 ? 3 : 2;
            // GL expects vec2 and vec3 arrays without gaps, so the unused components are dropped:
            // for vec3, {1,2,3,4} and {5,6,7,8} become 1,2,3,5,6,7.
            std::vector<float> packed;
            for (const Vector4& e : a) {
                const float f[4] = {e.x, e.y, e.z, e.w};
                packed.insert(packed.end(), f, f + comps);
            }
            if (comps == 3)
                glUniform3fv(loc, n, packed.data());
            else
                glUniform2fv(loc, n, packed.data());
        }
        break;
    }
    case GL_FLOAT_MAT4:
        if (std::holds_alternative<Matrix4x4>(*v))
            glUniformMatrix4fv(loc, 1, GL_FALSE, std::get<Matrix4x4>(*v).m);
        break;
    default:
        break;
    }
}

// The common path of every draw. Returns false before touching the counters when there is no
// context, nothing to draw, no usable program or the mesh cannot be bound.
bool Draw(Mesh& mesh, int firstIndex, int indexCount, const Matrix4x4& model, Material& material, int pass,
          const ShaderProperties* extra) {
    if (gl::CurrentContextId() == 0 || mesh.Indices().empty() || indexCount <= 0)
        return false;
    State& s = S();
    Shader* shader = material.GetShader().get();
    const Shader::CompiledProgram* prog = nullptr;
    if (shader && pass >= 0 && pass < shader->PassCount()) {
        shader->ProgramOrZero(pass, material.Keywords()); // logs a failure once
        prog = shader->Compiled(pass, material.Keywords());
    }
    // Taken before the fallback below, so the error shader still reads this material's values.
    const ShaderProperties* props = &material.Properties();
    // Shader and pass are replaced together with the program, because ApplyState below takes its
    // state from that same shader and pass.
    if (!prog) {
        shader = Shader::Find("Hidden/Error").get();
        pass = 0;
        prog = shader ? shader->Compiled(0) : nullptr;
        if (!prog)
            return false;
    }
    if (!mesh.Bind())
        return false;
    glUseProgram(prog->program);
    ApplyState(shader->Pass(pass).state);
    // The matrices apply right to left: model first, then view, then projection.
    const Matrix4x4 mvp = s.viewProjection * model;
    for (const Shader::Uniform& u : prog->uniforms) {
        // Has to come before the general sampler branch, which would bind a 2D texture for a cube
        // sampler.
        if (u.textureUnit >= 0 && u.type == GL_SAMPLER_CUBE) {
            // No cube-map textures here: the sampler reads the empty cube, black.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.textureUnit));
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            glUniform1i(u.location, u.textureUnit);
            continue;
        }
        if (u.textureUnit >= 0) {
            std::shared_ptr<Texture> tex;
            if (const auto* v = Lookup(u.name, extra, *props);
                v && std::holds_alternative<std::shared_ptr<Texture>>(*v))
                tex = std::get<std::shared_ptr<Texture>>(*v);
            // Sampling the texture being rendered to is a feedback loop with undefined results in
            // GL, so white stands in for it, as it does for a missing or dead texture.
            if (!tex || !tex->IsAlive() || tex.get() == s.target)
                tex = Texture2D::White();
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.textureUnit));
            glBindTexture(GL_TEXTURE_2D, tex->GLHandle());
            glUniform1i(u.location, u.textureUnit);
            continue;
        }
        // The matrices and _ScreenParams always come from the current state, even if a property
        // has the same name. _Time and _Color are only defaults, used when no property set
        // supplies them.
        if (u.name == "_ObjectToWorld") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, model.m);
        } else if (u.name == "_MatrixVP") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, s.viewProjection.m);
        } else if (u.name == "_MatrixMVP") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, mvp.m);
        } else if (u.name == "_MatrixV") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, s.view.m);
        } else if (u.name == "_MatrixP") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, s.projection.m);
        } else if (u.name == "_ScreenParams") {
            const float w = static_cast<float>(Graphics::TargetWidth()),
                        h = static_cast<float>(Graphics::TargetHeight());
            // Size and its reciprocal: a 720 by 1280 target gives (720, 1280, 1/720, 1/1280). A
            // zero size gives 0 instead of a division by zero.
            glUniform4f(u.location, w, h, w > 0 ? 1 / w : 0, h > 0 ? 1 / h : 0);
        } else if (u.name == "_Time" && !Lookup(u.name, extra, *props)) {
            const float t = Engine::Current() ? static_cast<float>(Engine::Current()->GameTime()) : 0.0f;
            // At 10 seconds of game time this is (0.5, 10, 20, 30).
            glUniform4f(u.location, t / 20, t, t * 2, t * 3);
        } else if (u.name == "_Color" && !Lookup(u.name, extra, *props)) {
            glUniform4f(u.location, 1, 1, 1, 1);
        } else {
            SetUniform(u, Lookup(u.name, extra, *props));
        }
    }
    // With an index buffer bound, the last argument is a byte offset into it, not a pointer:
    // firstIndex 6 becomes 24.
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t)));
    ++s.stats.drawCalls;
    s.stats.triangles += indexCount / 3;
    return true;
}

} // namespace

// Records the target even without a context, then binds its framebuffer and resets the viewport to
// the full target. A custom viewport must therefore be set after this call. The scissor is left as
// it was.
void Graphics::SetRenderTarget(RenderTexture* target) {
    State& s = S();
    s.target = target;
    if (target)
        target->TouchContent(); // whatever is drawn next lands in it
    if (gl::CurrentContextId() == 0)
        return;
    RenderTexture* rt = target;
    if (!rt && GfxDevice::Current())
        rt = GfxDevice::Current()->BackbufferTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, rt ? rt->Framebuffer() : 0);
    // TargetWidth and TargetHeight read the target stored above, so the assignment has to come
    // first.
    SetViewport({0, 0, static_cast<float>(TargetWidth()), static_cast<float>(TargetHeight())});
}

RenderTexture* Graphics::ActiveRenderTarget() {
    return S().target;
}

int Graphics::TargetWidth() {
    if (S().target)
        return S().target->Width();
    return GfxDevice::Current() ? GfxDevice::Current()->Width() : 0;
}

int Graphics::TargetHeight() {
    if (S().target)
        return S().target->Height();
    return GfxDevice::Current() ? GfxDevice::Current()->Height() : 0;
}

// Fractions are cut off for GL, while Viewport() returns the rectangle exactly as given.
void Graphics::SetViewport(Rect px) {
    S().viewport = px;
    if (gl::CurrentContextId() != 0)
        glViewport(static_cast<GLint>(px.x), static_cast<GLint>(px.y), static_cast<GLsizei>(px.width),
                   static_cast<GLsizei>(px.height));
}

Rect Graphics::Viewport() {
    return S().viewport;
}

void Graphics::SetScissor(std::optional<Rect> px) {
    if (gl::CurrentContextId() == 0)
        return;
    if (!px) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // GL rejects a negative size and would keep the old scissor box. Clamping to 0 gives an empty
    // box that lets nothing through.
    glScissor(static_cast<GLint>(px->x), static_cast<GLint>(px->y),
              static_cast<GLsizei>(std::max(px->width, 0.0f)),
              static_cast<GLsizei>(std::max(px->height, 0.0f)));
}

// An active scissor limits the clear as well, so only that rectangle is cleared while one is set.
void Graphics::Clear(bool color, bool depth, Color c, float depthValue) {
    if (gl::CurrentContextId() == 0 || (!color && !depth))
        return;
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glClearDepthf(depthValue);
        // glClear obeys the depth mask, and the last pass drawn may have turned it off; without
        // this line the depth buffer would stay uncleared.
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(bits);
}

void Graphics::SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection) {
    State& s = S();
    s.view = view;
    s.projection = projection;
    s.viewProjection = projection * view;
}

const Matrix4x4& Graphics::ViewMatrix() {
    return S().view;
}
const Matrix4x4& Graphics::ProjectionMatrix() {
    return S().projection;
}

bool Graphics::DrawMesh(Mesh& mesh, const Matrix4x4& model, Material& material, int pass,
                        const ShaderProperties* extra) {
    return Draw(mesh, 0, static_cast<int>(mesh.Indices().size()), model, material, pass, extra);
}

bool Graphics::DrawMeshRange(Mesh& mesh, int firstIndex, int indexCount, const Matrix4x4& model,
                             Material& material, int pass, const ShaderProperties* extra) {
    const int total = static_cast<int>(mesh.Indices().size());
    // Keeps the range inside the index buffer: with 12 indices, first 9 and count 6 draws 3. A
    // negative first moves to 0 without shortening the count, and a count of 0 makes Draw return
    // false.
    firstIndex = std::clamp(firstIndex, 0, total);
    indexCount = std::clamp(indexCount, 0, total - firstIndex);
    return Draw(mesh, firstIndex, indexCount, model, material, pass, extra);
}

void Graphics::CopyPixels(RenderTexture* source, RenderTexture* dest, Rect pixels) {
    State& s = S();
    if (gl::CurrentContextId() == 0 || source == dest)
        return;
    auto fbo = [](RenderTexture* rt) -> unsigned {
        if (!rt && GfxDevice::Current())
            rt = GfxDevice::Current()->BackbufferTarget();
        return rt ? rt->Framebuffer() : 0;
    };
    if (dest)
        dest->TouchContent();
    // Position and size are truncated separately: x 10.6 with width 20.5 covers pixels 10 up to,
    // but not including, 30.
    const GLint x0 = static_cast<GLint>(pixels.x), y0 = static_cast<GLint>(pixels.y);
    const GLint x1 = x0 + static_cast<GLint>(pixels.width), y1 = y0 + static_cast<GLint>(pixels.height);
    // glBlitFramebuffer is clipped by the scissor, which would cut the copy short.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo(source));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo(dest));
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ++s.stats.blits;
    // Binds directly instead of through SetRenderTarget, so the caller's viewport survives the
    // copy.
    RenderTexture* active = s.target;
    if (!active && GfxDevice::Current())
        active = GfxDevice::Current()->BackbufferTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, active ? active->Framebuffer() : 0);
}

// Draws one triangle through Draw with identity matrices, then puts back the caller's matrices and
// target. The viewport ends up covering the whole active target, whatever it was before. One call
// adds to blits and, when the draw succeeds, to drawCalls and triangles too.
void Graphics::Blit(Texture* source, RenderTexture* dest, Material* material, int pass) {
    State& s = S();
    if (gl::CurrentContextId() == 0)
        return;
    if (!s.blitMesh) {
        // One triangle covering clip space; uv 0..1 over the target.
        s.blitMesh = std::make_shared<Mesh>();
        // The corners at 3 lie outside clip space and are cut off. uv runs from 0 to 2 between -1
        // and 3, so it is exactly 1 at the visible edge, 1.
        s.blitMesh->SetData({{{-1, -1, 0}, {0, 0}}, {{3, -1, 0}, {2, 0}}, {{-1, 3, 0}, {0, 2}}}, {0, 1, 2});
    }
    if (!s.blitMaterial)
        s.blitMaterial = std::make_shared<Material>(Shader::Find("Hidden/Blit"));
    Material& mat = material ? *material : *s.blitMaterial;
    // The pass number refers to the caller's material, so it means nothing for the built-in one.
    if (!material)
        pass = 0;
    RenderTexture* previous = s.target;
    const Matrix4x4 view = s.view, proj = s.projection;
    SetRenderTarget(dest);
    ShaderProperties extra;
    if (source) {
        // Non-owning: the caller keeps the source alive for the call.
        extra.SetTexture("_MainTex", std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, source));
        const float w = static_cast<float>(source->Width()), h = static_cast<float>(source->Height());
        // A 256 by 128 source gives (1/256, 1/128, 256, 128), which lets a shader step by whole
        // texels.
        extra.SetVector("_MainTex_TexelSize", {w > 0 ? 1 / w : 0, h > 0 ? 1 / h : 0, w, h});
    }
    SetViewProjection(Matrix4x4::Identity(), Matrix4x4::Identity());
    Draw(*s.blitMesh, 0, 3, Matrix4x4::Identity(), mat, pass, &extra);
    ++s.stats.blits;
    SetViewProjection(view, proj);
    if (previous != dest)
        SetRenderTarget(previous);
}

// Copies a framebuffer into a new texture, or returns null without a context or with an empty
// size. Afterwards the active target is bound again with a full viewport.
std::shared_ptr<Texture2D> Graphics::ReadFramebuffer(unsigned fbo, int width, int height) {
    if (gl::CurrentContextId() == 0 || width <= 0 || height <= 0)
        return nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    // Rows are packed without padding, matching the width * height * 4 buffer whatever alignment
    // was set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows are bottom-up; images here are top-down.
    std::vector<uint8_t> flipped(px.size());
    // With height 4, output row 0 comes from GL row 3 and output row 3 from GL row 0.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * row], &px[static_cast<size_t>(height - 1 - y) * row],
                    row);
    auto tex = std::make_shared<Texture2D>(0, 0, "ReadPixels");
    tex->SetPixels32(width, height, std::move(flipped));
    // Restore the active target.
    SetRenderTarget(S().target);
    return tex;
}

std::shared_ptr<Texture2D> Graphics::ReadPixels(RenderTexture* target) {
    if (target)
        return target->ReadPixels();
    if (GfxDevice* d = GfxDevice::Current())
        return d->ReadBackbuffer();
    return nullptr;
}

// A null read-back, for example without a device, is logged and reported just like a failed write.
bool Graphics::SaveTargetPng(RenderTexture* target, const std::string& path) {
    auto tex = ReadPixels(target);
    if (tex && tex->EncodeToPngFile(path))
        return true;
    Log::Error(fmt::format("screenshot {}: cannot write the file", path));
    return false;
}

void Graphics::Finish() {
    if (gl::CurrentContextId() != 0)
        glFinish();
}

// Refers to the live counters, so copy the struct to compare values before and after some drawing.
const RenderStats& Graphics::Stats() {
    return S().stats;
}

void Graphics::ResetStats() {
    S().stats = {};
}

// Returns to the back buffer, identity matrices and zero counters, but keeps the blit mesh and
// material.
void Graphics::ResetState() {
    State& s = S();
    s.target = nullptr;
    s.view = s.projection = s.viewProjection = Matrix4x4::Identity();
    s.stats = {};
    if (gl::CurrentContextId() != 0)
        SetRenderTarget(nullptr);
}

// Frees the mesh's GL objects before dropping it. The next Blit finds the pointers null and builds
// new helpers. The target is only forgotten here; nothing is rebound.
void Graphics::ReleaseDeviceObjects() {
    State& s = S();
    if (s.blitMesh)
        s.blitMesh->ReleaseGL();
    s.blitMesh.reset();
    s.blitMaterial.reset();
    s.errorMaterial.reset();
    s.target = nullptr;
}

void Graphics::EndFrame() {}

} // namespace engine
