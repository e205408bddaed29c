// Texture2D: an RGBA8 image with a readable CPU copy and a GL texture made from it on
// first use. Creating and filling one needs no GL context (worker threads, headless
// tests); the upload happens on the render thread when something draws with it.
//
//   auto tex = engine::Texture2D::LoadFromFile("hero.png");   // throws TextureError
//   engine::Color c = tex->GetPixel(3, 4);
//   tex->SetPixel(0, 0, engine::Color::Red()); tex->Apply();
#pragma once

#include "engine/core/ImageDecode.h"
#include "engine/core/Math.h"
#include "engine/gfx/Texture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A missing or undecodable image; the message names the file.
class TextureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Texture2D : public Texture {
public:
    // A texture of the given size, every pixel transparent black.
    Texture2D(int width, int height, std::string name = "Texture2D");
    ~Texture2D() override;

    // PNG or JPG from a file or from bytes in memory; TextureError names the source. A
    // picture declaring more than pixelBudget pixels is refused before it is decoded.
    static std::shared_ptr<Texture2D> LoadFromFile(const std::string& path);
    static std::shared_ptr<Texture2D> LoadFromMemory(std::span<const uint8_t> bytes, const std::string& name,
                                                     int64_t pixelBudget = image::kDefaultPixelBudget);
    // The same, but a bad image logs its error and yields a copy of the placeholder.
    static std::shared_ptr<Texture2D> LoadOrPlaceholder(const std::string& path);
    // Replaces the contents from encoded bytes; false (contents kept) when they do not decode.
    bool LoadImage(std::span<const uint8_t> bytes);

    // Magenta/black checker drawn in place of textures that failed to load.
    static std::shared_ptr<Texture2D> Placeholder();
    static std::shared_ptr<Texture2D> White();

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    bool IsReadable() const { return true; }

    // The CPU copy: rows top-down, 4 bytes (RGBA) per pixel.
    const std::vector<uint8_t>& RawPixels() const { return m_pixels; }
    std::vector<uint8_t>& MutableRawPixels() {
        m_dirty = true;
        TouchContent();
        return m_pixels;
    }
    // (x, y) with y = 0 the top row of the image.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Replaces size and contents with w*h RGBA8 pixels, top row first.
    void SetPixels32(int width, int height, std::vector<uint8_t> rgba);
    // Marks the CPU copy as changed; the GL copy follows at the next draw.
    void Apply() {
        m_dirty = true;
        TouchContent();
    }
    // Writes the CPU copy as PNG; false on a write failure.
    bool EncodeToPngFile(const std::string& path) const;

    // Render thread only: the GL texture name, uploading the CPU copy when it changed.
    // 0 when no GL context is current.
    unsigned GLHandle() override;
    // Frees the GL copy (the CPU copy stays).
    void ReleaseGL();

protected:
    void DestroySelf() override;

private:
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_pixels;
    unsigned m_glTexture = 0;
    int m_glWidth = 0, m_glHeight = 0;
    uint64_t m_glContext = 0;
    bool m_dirty = true;
};

} // namespace engine
