// RenderTexture: an off-screen colour target (with optional depth) that can be drawn
// into and then sampled. Described by RenderTextureDescriptor; temporary targets of the
// render pipeline are pooled by equal descriptors.
//
//   engine::RenderTextureDescriptor d{.width = 512, .height = 512,
//                                     .colorFormat = engine::RenderTextureFormat::RGBA16F};
//   auto rt = std::make_shared<engine::RenderTexture>(d, "_BlurTemp");
#pragma once

#include "engine/gfx/Texture.h"

#include <memory>
#include <string>

namespace engine {

class Texture2D;

enum class RenderTextureFormat { Default, DefaultHDR, R8, RGB565, RGBA8, R11G11B10F, RGBA16F };

const char* RenderTextureFormatName(RenderTextureFormat f);

struct RenderTextureDescriptor {
    int width = 256;
    int height = 256;
    RenderTextureFormat colorFormat = RenderTextureFormat::Default;
    int depthBits = 0; // 0, 16, 24 or 32
    FilterMode filter = FilterMode::Bilinear;
    bool operator==(const RenderTextureDescriptor&) const = default;
};

class RenderTexture : public Texture {
public:
    explicit RenderTexture(const RenderTextureDescriptor& desc, std::string name = "RenderTexture");
    ~RenderTexture() override;

    const RenderTextureDescriptor& Descriptor() const { return m_desc; }
    int Width() const override { return m_desc.width; }
    int Height() const override { return m_desc.height; }
    bool TopRowFirst() const override { return false; }
    // Changes size or format; the GL storage is made again at next use.
    void SetDescriptor(const RenderTextureDescriptor& desc);

    unsigned GLHandle() override;
    // The framebuffer object, creating storage on demand; 0 without a device.
    unsigned Framebuffer();
    void ReleaseGL();

    // Reads the contents back (top row first); nullptr without a device. Float formats
    // are clamped to 0..1.
    std::shared_ptr<Texture2D> ReadPixels();

protected:
    void DestroySelf() override;

private:
    bool Ensure();
    RenderTextureDescriptor m_desc;
    unsigned m_texture = 0, m_depth = 0, m_fbo = 0;
    uint64_t m_context = 0;
};

} // namespace engine
