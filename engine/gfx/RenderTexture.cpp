/*
 * Creates and owns the GL side of an off-screen target: a colour texture, an optional depth
 * renderbuffer and the framebuffer joining them. Nothing is allocated until GLHandle, Framebuffer
 * or ReadPixels calls Ensure, which builds from m_desc or applies changed sampling settings to
 * what exists. SetDescriptor releases the storage so that the next use rebuilds it with the new
 * size and format. All GL names belong to the context in m_context and are abandoned when another
 * one is current.
 */
#include "engine/gfx/RenderTexture.h"

#include "engine/core/Log.h"
#include "engine/gfx/GLContext.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Texture2D.h"

#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <cmath>
#include <cstring>

namespace engine {
namespace {

// The three format arguments of glTexImage2D; GL ES accepts only certain combinations, even when
// no pixels are passed.
struct FormatInfo {
    GLint internal;
    GLenum format, type;
};

FormatInfo Info(RenderTextureFormat f) {
    switch (f) {
    case RenderTextureFormat::Default:
    case RenderTextureFormat::RGBA8:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case RenderTextureFormat::DefaultHDR:
    case RenderTextureFormat::RGBA16F:
        return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case RenderTextureFormat::R8:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case RenderTextureFormat::RGB565:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case RenderTextureFormat::R11G11B10F:
        return {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV};
    }
    // Reached only by a value outside the enum, which is treated as RGBA8.
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Tells ReadPixels which formats must be read back as floats.
bool IsFloat(RenderTextureFormat f) {
    return f == RenderTextureFormat::DefaultHDR || f == RenderTextureFormat::RGBA16F ||
           f == RenderTextureFormat::R11G11B10F;
}

} // namespace

const char* RenderTextureFormatName(RenderTextureFormat f) {
    switch (f) {
    case RenderTextureFormat::Default:
        return "Default";
    case RenderTextureFormat::DefaultHDR:
        return "DefaultHDR";
    case RenderTextureFormat::R8:
        return "R8";
    case RenderTextureFormat::RGB565:
        return "RGB565";
    case RenderTextureFormat::RGBA8:
        return "RGBA8";
    case RenderTextureFormat::R11G11B10F:
        return "R11G11B10F";
    case RenderTextureFormat::RGBA16F:
        return "RGBA16F";
    }
    return "?";
}

RenderTexture::RenderTexture(const RenderTextureDescriptor& desc, std::string name)
    : Texture(std::move(name)), m_desc(desc) {
    // Sizes are raised to at least 1, so a 0x0 request becomes a 1x1 target and Width and Height
    // report 1.
    m_desc.width = std::max(m_desc.width, 1);
    m_desc.height = std::max(m_desc.height, 1);
    m_filter = desc.filter;
    TouchContent();
}

RenderTexture::~RenderTexture() {
    ReleaseGL();
}

void RenderTexture::SetDescriptor(const RenderTextureDescriptor& desc) {
    // An equal descriptor keeps the existing storage and its contents.
    if (desc == m_desc)
        return;
    // The old objects go before m_desc changes; with m_fbo at zero, the next Ensure allocates
    // again.
    ReleaseGL();
    m_desc = desc;
    m_desc.width = std::max(m_desc.width, 1);
    m_desc.height = std::max(m_desc.height, 1);
    m_filter = desc.filter;
}

bool RenderTexture::Ensure() {
    const uint64_t context = gl::CurrentContextId();
    if (context == 0)
        return false;
    // Names from an earlier context are dropped, not deleted. Clearing m_fbo also sends the code
    // below to the creation path, and the earlier contents are not carried over.
    if (m_context != context) {
        m_texture = m_depth = m_fbo = 0;
        m_context = context;
    }
    // A non-zero m_fbo means the storage exists, so only sampling settings can be out of date.
    if (m_fbo != 0) {
        if (m_paramsDirty) {
            glBindTexture(GL_TEXTURE_2D, m_texture);
            const GLint filter = m_filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            const GLint wrap = m_wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            m_paramsDirty = false;
        }
        return true;
    }
    // Creation may happen while another target is being drawn to, so its framebuffer is remembered
    // here and bound again below. The texture and renderbuffer bindings are not restored.
    GLint previousFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    const FormatInfo fi = Info(m_desc.colorFormat);
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, fi.internal, m_desc.width, m_desc.height, 0, fi.format, fi.type, nullptr);
    m_paramsDirty = true;
    const GLint filter = m_filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // Only level 0 exists, and GL's default minifying filter expects mipmaps, so without this the
    // texture would be incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_paramsDirty = false;
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    if (m_desc.depthBits > 0) {
        // Depth bits round up to the next format: 1 to 16 gives 16, 20 gives 24 and 25 or more
        // gives 32-bit float. Only the 24-bit format carries stencil, which is why its attachment
        // point differs below.
        const GLenum depthFormat = m_desc.depthBits <= 16   ? GL_DEPTH_COMPONENT16
                                   : m_desc.depthBits <= 24 ? GL_DEPTH24_STENCIL8
                                                            : GL_DEPTH_COMPONENT32F;
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, m_desc.width, m_desc.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                     : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, m_depth);
    }
    // Must be asked while the new framebuffer is still bound, as it reports on the current
    // binding.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error(fmt::format("render texture {}: {}x{} {} depth {} is not renderable (status 0x{:x})",
                               Name(), m_desc.width, m_desc.height,
                               RenderTextureFormatName(m_desc.colorFormat), m_desc.depthBits, status));
    }
    return true;
}

unsigned RenderTexture::GLHandle() {
    return Ensure() ? m_texture : 0;
}

unsigned RenderTexture::Framebuffer() {
    return Ensure() ? m_fbo : 0;
}

void RenderTexture::ReleaseGL() {
    // Deletion is possible only with the creating context current; otherwise the names are just
    // forgotten. Either way all are zeroed, so a second call, such as the destructor's after
    // DestroySelf, does nothing.
    if (m_context != 0 && m_context == gl::CurrentContextId()) {
        if (m_fbo)
            glDeleteFramebuffers(1, &m_fbo);
        if (m_depth)
            glDeleteRenderbuffers(1, &m_depth);
        if (m_texture)
            glDeleteTextures(1, &m_texture);
    }
    m_fbo = m_depth = m_texture = 0;
    m_context = 0;
}

// Reads the framebuffer into RGBA bytes, turns the rows over and wraps them in a new Texture2D.
// The caller's framebuffer binding is restored, but the pack alignment stays at 1.
std::shared_ptr<Texture2D> RenderTexture::ReadPixels() {
    if (!Ensure())
        return nullptr;
    const int w = m_desc.width, h = m_desc.height;
    GLint previousFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    // Rows must arrive without padding to fit px: with an alignment of 8, a 3-pixel row of 12
    // bytes would take 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL ES reads float targets as GL_FLOAT, so these go through a float buffer before becoming
    // bytes.
    if (IsFloat(m_desc.colorFormat)) {
        std::vector<float> f(static_cast<size_t>(w) * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, f.data());
        // Clamping comes before scaling, so 2.0 gives 255 instead of overflowing the byte; 0.5
        // gives 127.5, rounded to 128.
        for (size_t i = 0; i < f.size(); ++i)
            px[i] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(f[i]) * 255.0f));
        // This format stores no alpha, so every fourth byte is set to opaque.
        if (m_desc.colorFormat == RenderTextureFormat::R11G11B10F)
            for (size_t i = 3; i < px.size(); i += 4)
                px[i] = 255;
    } else {
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
    std::vector<uint8_t> flipped(px.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // GL returns the bottom row first. With h = 4, output row 0 is copied from row 3 and output
    // row 3 from row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * row], &px[static_cast<size_t>(h - 1 - y) * row], row);
    auto tex = std::make_shared<Texture2D>(0, 0, Name());
    tex->SetPixels32(w, h, std::move(flipped));
    return tex;
}

void RenderTexture::DestroySelf() {
    ReleaseGL();
    Object::DestroySelf();
}

} // namespace engine
