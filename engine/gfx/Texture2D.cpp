/*
 * Keeps a picture as RGBA bytes in memory and uploads it to a GL texture when GLHandle is called.
 * Loading and drawing change m_pixels and need no device; SetPixel and SetPixels32 set m_dirty and
 * touch the content version, and GLHandle then uploads what changed. As the bytes stay in memory
 * after the upload, the texture can be built again after ReleaseGL or on another device.
 */
#include "engine/gfx/Texture2D.h"

#include "engine/core/Log.h"
#include "engine/gfx/GLContext.h"
#include "engine/gfx/ImageCodec.h"

#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

namespace engine {
namespace {

uint8_t ToByte(float v) {
    // Rounds to the nearest byte, so 0.5 gives 127.5 and is stored as 128.
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}

std::shared_ptr<Texture2D> MakePlaceholder() {
    auto tex = std::make_shared<Texture2D>(8, 8, "Placeholder");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tex->SetPixel(x, y, ((x / 4 + y / 4) % 2) ? Color::Black() : Color(1, 0, 1, 1));
    tex->SetFilter(FilterMode::Point);
    return tex;
}

} // namespace

// Negative sizes count as 0. Pixels start as transparent black, 4 bytes each, and the buffer is
// sized from the clamped members, which must be initialised before it.
Texture2D::Texture2D(int width, int height, std::string name)
    : Texture(std::move(name)), m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<size_t>(m_width) * m_height * 4, 0) {}

Texture2D::~Texture2D() {
    ReleaseGL();
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw TextureError(fmt::format("texture {}: file not found", path));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return LoadFromMemory(bytes, path);
}

std::shared_ptr<Texture2D> Texture2D::LoadFromMemory(std::span<const uint8_t> bytes, const std::string& name,
                                                     int64_t pixelBudget) {
    image::Decoded img = image::Decode(bytes, pixelBudget);
    if (!img.error.empty())
        throw TextureError(fmt::format("texture {}: cannot decode image ({})", name, img.error));
    // Starts at 0x0 because SetPixels32 takes over the decoded buffer, so no pixels are allocated
    // twice.
    auto tex = std::make_shared<Texture2D>(0, 0, name);
    tex->SetPixels32(img.width, img.height, std::move(img.rgba));
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::LoadOrPlaceholder(const std::string& path) {
    try {
        return LoadFromFile(path);
    } catch (const TextureError& e) {
        Log::Error(e.what());
        // The caller gets a copy of its own under the path's name. Handing out the shared
        // placeholder would let a later SetPixel or LoadImage change it for everyone.
        auto tex = std::make_shared<Texture2D>(0, 0, path);
        const auto placeholder = Placeholder();
        tex->SetPixels32(placeholder->Width(), placeholder->Height(), placeholder->RawPixels());
        tex->SetFilter(FilterMode::Point);
        return tex;
    }
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes) {
    image::Decoded img = image::Decode(bytes);
    if (!img.error.empty())
        return false;
    SetPixels32(img.width, img.height, std::move(img.rgba));
    return true;
}

std::shared_ptr<Texture2D> Texture2D::Placeholder() {
    static std::once_flag once;
    static std::shared_ptr<Texture2D> tex;
    std::call_once(once, [] { tex = MakePlaceholder(); });
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::White() {
    static std::once_flag once;
    static std::shared_ptr<Texture2D> tex;
    std::call_once(once, [] {
        tex = std::make_shared<Texture2D>(4, 4, "White");
        // Writes the bytes without setting m_dirty. That works because the texture has no GL name
        // yet, and GLHandle marks everything dirty when it makes one.
        std::fill(tex->m_pixels.begin(), tex->m_pixels.end(), uint8_t{255});
    });
    return tex;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (m_width == 0 || m_height == 0)
        return Color::Clear();
    // Reads outside the picture give the nearest edge pixel, whereas SetPixel ignores writes
    // there.
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    // Rows lie one after another: in a texture 8 wide, pixel (3,2) starts at byte (2 * 8 + 3) * 4
    // = 76. The cast keeps the product from overflowing int.
    const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
    m_dirty = true;
    TouchContent();
}

void Texture2D::SetPixels32(int width, int height, std::vector<uint8_t> rgba) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Makes the buffer fit the size: 2x2 needs 16 bytes, so 12 are padded with zeros and 20 are
    // cut. It runs before the members are set, so a failed allocation leaves the texture as it
    // was.
    rgba.resize(static_cast<size_t>(width) * height * 4, 0);
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
    m_dirty = true;
    TouchContent();
}

bool Texture2D::EncodeToPngFile(const std::string& path) const {
    if (m_width == 0 || m_height == 0)
        return false;
    return image::WritePng(path, m_width, m_height, m_pixels.data());
}

// Leaves the texture bound to GL_TEXTURE_2D on the active unit, even when there was nothing to
// upload.
unsigned Texture2D::GLHandle() {
    const uint64_t context = gl::CurrentContextId();
    if (context == 0)
        return 0;
    if (m_glTexture != 0 && m_glContext != context) {
        // Made in a device that is gone; its name means nothing here.
        m_glTexture = 0;
        m_dirty = m_paramsDirty = true;
    }
    if (m_glTexture == 0) {
        glGenTextures(1, &m_glTexture);
        m_glContext = context;
        m_dirty = m_paramsDirty = true;
        // A new name has no storage, so the zero size forces glTexImage2D below; a Sub upload
        // would fail.
        m_glWidth = m_glHeight = 0;
    }
    glBindTexture(GL_TEXTURE_2D, m_glTexture);
    if (m_dirty) {
        const int w = std::max(m_width, 1), h = std::max(m_height, 1);
        static const uint8_t kEmpty[4] = {0, 0, 0, 0};
        const uint8_t* data = m_pixels.empty() ? kEmpty : m_pixels.data();
        // Rows are packed without gaps. A larger alignment left by other code would make GL skip
        // bytes: at width 3 a row has 12 bytes, but alignment 8 would step by 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (w == m_glWidth && h == m_glHeight)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        m_glWidth = w;
        m_glHeight = h;
        m_dirty = false;
    }
    if (m_paramsDirty) {
        const GLint filter = m_filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        const GLint wrap = m_wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        // No mipmaps are uploaded, and GL's default minifying filter expects them, so sampling
        // would fail without this setting.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        m_paramsDirty = false;
    }
    return m_glTexture;
}

void Texture2D::ReleaseGL() {
    // Deletes just in the context that made the texture, as the same number may belong to another
    // texture elsewhere.
    if (m_glTexture != 0 && m_glContext == gl::CurrentContextId())
        glDeleteTextures(1, &m_glTexture);
    m_glTexture = 0;
    m_glContext = 0;
    m_glWidth = m_glHeight = 0;
    // The pixels are kept, so the next GLHandle makes a new texture and uploads everything again.
    m_dirty = m_paramsDirty = true;
}

void Texture2D::DestroySelf() {
    ReleaseGL();
    Object::DestroySelf();
}

} // namespace engine
