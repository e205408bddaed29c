// Font: a FreeType face with a glyph atlas. Glyphs are rasterised on first use per
// pixel size into a shared RGBA texture (white, coverage in alpha), so labels of any
// size and sprites can share a draw call only when they share that texture.
//
//   auto font = engine::Font::Default();   // the CJK font found through fontconfig
//   const engine::Glyph& g = font->GetGlyph(U'中', 24);
#pragma once

#include "engine/gfx/Texture2D.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace engine {

class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Glyph {
    int width = 0, height = 0;      // bitmap size in pixels
    int bearingX = 0, bearingY = 0; // offset from the pen to the bitmap's top-left
    float advance = 0;
    // Texture coordinates in the atlas (v = 0 at the top row).
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool valid = false;
};

class Font {
public:
    // FontError naming the file when it cannot be opened as a font.
    static std::shared_ptr<Font> Load(const std::string& path);
    // The file fontconfig picks for a family name, or "" when none matches.
    static std::string FindFontFile(const std::string& family);
    // "WenQuanYi Micro Hei" through fontconfig; nullptr (error logged once) when absent.
    static std::shared_ptr<Font> Default();
    // Replaces what Default() returns (tests, tools with their own font).
    static void SetDefault(std::shared_ptr<Font> font);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Path() const { return m_path; }
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    float LineHeight(int pixelSize);
    float Ascender(int pixelSize);
    float Kerning(char32_t left, char32_t right, int pixelSize);
    bool HasGlyph(char32_t codepoint) const;

    // The glyph atlas; grows (and is re-packed) when full.
    const std::shared_ptr<Texture2D>& AtlasTexture() const { return m_atlas; }
    int GlyphCount() const { return static_cast<int>(m_glyphs.size()); }
    // Bumped when the atlas was re-packed and earlier texture coordinates are stale.
    uint64_t AtlasGeneration() const { return m_generation; }
    // Increments whenever the atlas of any font grows (labels then check their quads).
    static uint64_t AnyAtlasGeneration();

private:
    Font() = default;
    void SetSize(int pixelSize);
    bool Pack(int w, int h, int& x, int& y);
    void Grow();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
    std::shared_ptr<Texture2D> m_atlas;
    std::unordered_map<uint64_t, Glyph> m_glyphs;
    int m_currentSize = 0;
    int m_penX = 1, m_penY = 1, m_rowHeight = 0;
    uint64_t m_generation = 1;
};

} // namespace engine
