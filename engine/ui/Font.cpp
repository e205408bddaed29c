/*
 * Loads fonts with FreeType and rasterises glyphs on demand into a texture atlas. GetGlyph looks
 * in the glyph cache, renders a missing glyph, asks Pack for room and calls Grow until it fits or
 * the atlas is at its largest. Growth leaves pixel positions alone but changes texture
 * coordinates, so cached glyphs are rescaled and the generation counters bumped for holders of
 * copied coordinates. FindFontFile and Default locate the default font through fontconfig, and a
 * mutex guards that shared pointer. A face has one active size, so sized metrics and rendering go
 * through SetSize first.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>

namespace engine {

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // FT_Done_FreeType also frees the faces still open in the library, so the face must be
    // released first. Either handle can still be null when Load throws early.
    ~Impl() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {
constexpr int kInitialAtlasSize = 1024;
constexpr int kMaxAtlasSize = 4096;
constexpr int kPadding = 1;

std::mutex g_defaultMutex;
std::shared_ptr<Font> g_default;
// Set by the first search or by SetDefault, so a failed search is neither repeated nor logged
// again.
bool g_defaultTried = false;

// The size fills the high 32 bits and the code point the low 32, so pairs cannot collide: size 24
// with U+4E2D gives 0x0000001800004E2D.
uint64_t GlyphKey(char32_t cp, int size) {
    return (static_cast<uint64_t>(size) << 32) | cp;
}
uint64_t g_anyAtlasGeneration = 1;
} // namespace

std::shared_ptr<Font> Font::Load(const std::string& path) {
    // Opened once up front so that a missing file gets its own message, apart from a file FreeType
    // cannot parse.
    if (!std::ifstream(path, std::ios::binary))
        throw FontError(fmt::format("font {}: file not found", path));
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<Font> font(new Font());
    font->m_impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&font->m_impl->library) != 0)
        throw FontError(fmt::format("font {}: FreeType failed to start", path));
    if (FT_New_Face(font->m_impl->library, path.c_str(), 0, &font->m_impl->face) != 0)
        throw FontError(fmt::format("font {}: not a font file FreeType can read", path));
    font->m_path = path;
    font->m_atlas = std::make_shared<Texture2D>(kInitialAtlasSize, kInitialAtlasSize, "FontAtlas");
    // White everywhere; coverage lives in alpha so text and sprites share one shader.
    auto& px = font->m_atlas->MutableRawPixels();
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = px[i + 1] = px[i + 2] = 255;
    return font;
}

std::string Font::FindFontFile(const std::string& family) {
    if (!FcInit())
        return {};
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern)
        return {};
    // FcFontMatch expects both substitutions to have run: the first applies the configured rules,
    // the second fills in defaults for what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* matchedFamily = nullptr;
        // fontconfig always answers with something; accept only the family asked for.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
            std::string got = reinterpret_cast<const char*>(matchedFamily);
            std::string want = family;
            auto lower = [](std::string s) {
                std::transform(s.begin(), s.end(), s.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                return s;
            };
            bool ok = lower(got) == lower(want);
            // A font can carry several family names, for instance one per language, so the further
            // entries are tried until one matches or the list ends.
            for (int i = 1; !ok; ++i) {
                FcChar8* alt = nullptr;
                if (FcPatternGetString(match, FC_FAMILY, i, &alt) != FcResultMatch)
                    break;
                ok = lower(reinterpret_cast<const char*>(alt)) == lower(want);
            }
            // The string belongs to the match pattern and must be copied before that is destroyed.
            if (ok)
                path = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

std::shared_ptr<Font> Font::Default() {
    std::lock_guard lock(g_defaultMutex);
    if (g_default || g_defaultTried)
        return g_default;
    g_defaultTried = true;
    const std::string family = "WenQuanYi Micro Hei";
    const std::string path = FindFontFile(family);
    if (path.empty()) {
        Log::Error(fmt::format("font \"{}\": not found by fontconfig; labels draw no text", family));
        return nullptr;
    }
    try {
        g_default = Load(path);
    } catch (const FontError& e) {
        Log::Error(e.what());
    }
    return g_default;
}

// Passing nullptr also counts as a choice: Default then returns nullptr without searching.
void Font::SetDefault(std::shared_ptr<Font> font) {
    std::lock_guard lock(g_defaultMutex);
    g_default = std::move(font);
    g_defaultTried = true;
}

Font::~Font() = default;

void Font::SetSize(int pixelSize) {
    if (pixelSize == m_currentSize)
        return;
    FT_Set_Pixel_Sizes(m_impl->face, 0, static_cast<FT_UInt>(pixelSize));
    m_currentSize = pixelSize;
}

bool Font::HasGlyph(char32_t codepoint) const {
    return FT_Get_Char_Index(m_impl->face, codepoint) != 0;
}

float Font::LineHeight(int pixelSize) {
    SetSize(pixelSize);
    // FreeType gives scaled metrics in 1/64 pixel, so a height of 1856 means 29 pixels.
    return static_cast<float>(m_impl->face->size->metrics.height) / 64.0f;
}

float Font::Ascender(int pixelSize) {
    SetSize(pixelSize);
    return static_cast<float>(m_impl->face->size->metrics.ascender) / 64.0f;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
    if (!FT_HAS_KERNING(m_impl->face))
        return 0;
    SetSize(pixelSize);
    FT_Vector k{};
    FT_Get_Kerning(m_impl->face, FT_Get_Char_Index(m_impl->face, left),
                   FT_Get_Char_Index(m_impl->face, right), FT_KERNING_DEFAULT, &k);
    return static_cast<float>(k.x) / 64.0f;
}

// Fills the atlas in rows from the top, each as tall as its tallest glyph. From the starting pen
// (1, 1), a 20x30 glyph lands at (1, 1) and moves the pen to x = 22; the next row would start at y
// = 1 + 30 + 1 = 32. On failure x and y stay unset, though the pen may already have moved to a new
// row.
bool Font::Pack(int w, int h, int& x, int& y) {
    const int aw = m_atlas->Width(), ah = m_atlas->Height();
    if (m_penX + w + kPadding > aw) {
        m_penX = kPadding;
        m_penY += m_rowHeight + kPadding;
        m_rowHeight = 0;
    }
    if (m_penY + h + kPadding > ah || w + 2 * kPadding > aw)
        return false;
    x = m_penX;
    y = m_penY;
    m_penX += w + kPadding;
    m_rowHeight = std::max(m_rowHeight, h);
    return true;
}

// Doubles the height of a square atlas and the width of a tall one: 1024x1024, 1024x2048,
// 2048x2048 and so on. Pixels keep their place, so the pen stays valid.
void Font::Grow() {
    const int ow = m_atlas->Width(), oh = m_atlas->Height();
    const int nw = oh > ow ? ow * 2 : ow;
    const int nh = oh > ow ? oh : oh * 2;
    std::vector<uint8_t> px(static_cast<size_t>(nw) * nh * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = px[i + 1] = px[i + 2] = 255;
    const auto& old = m_atlas->RawPixels();
    for (int row = 0; row < oh; ++row)
        std::memcpy(&px[static_cast<size_t>(row) * nw * 4], &old[static_cast<size_t>(row) * ow * 4],
                    static_cast<size_t>(ow) * 4);
    m_atlas->SetPixels32(nw, nh, std::move(px));
    for (auto& [key, g] : m_glyphs) {
        // The pixel position is unchanged, so only the divisor changes: v = 0.5 in a 1024 row
        // atlas becomes 0.25 at 2048 rows.
        g.u0 = g.u0 * ow / nw;
        g.u1 = g.u1 * ow / nw;
        g.v0 = g.v0 * oh / nh;
        g.v1 = g.v1 * oh / nh;
    }
    ++m_generation;
    ++g_anyAtlasGeneration;
}

uint64_t Font::AnyAtlasGeneration() {
    return g_anyAtlasGeneration;
}

// The returned reference stays valid as more glyphs are added, because unordered_map does not move
// its elements, but Grow may rewrite the coordinates behind it. A glyph that fails to load is
// cached too, with valid left false, so it is not tried again.
const Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    const uint64_t key = GlyphKey(codepoint, pixelSize);
    if (auto it = m_glyphs.find(key); it != m_glyphs.end())
        return it->second;
    Glyph g;
    SetSize(pixelSize);
    FT_Face face = m_impl->face;
    if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) == 0) {
        const FT_Bitmap& bmp = face->glyph->bitmap;
        g.width = static_cast<int>(bmp.width);
        g.height = static_cast<int>(bmp.rows);
        g.bearingX = face->glyph->bitmap_left;
        g.bearingY = face->glyph->bitmap_top;
        g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
        g.valid = true;
        // A space has an advance but no bitmap, so it takes no atlas room and is still valid.
        if (g.width > 0 && g.height > 0) {
            int x = 0, y = 0;
            while (!Pack(g.width, g.height, x, y)) {
                if (m_atlas->Width() >= kMaxAtlasSize && m_atlas->Height() >= kMaxAtlasSize) {
                    g.width = g.height = 0; // atlas full: the glyph advances but draws nothing
                    break;
                }
                Grow();
            }
            if (g.width > 0) {
                // Fetched only after packing, since Grow replaces the pixel data and the width.
                auto& px = m_atlas->MutableRawPixels();
                const int aw = m_atlas->Width();
                for (int row = 0; row < g.height; ++row) {
                    // Rows are pitch bytes apart, which can differ from the width. The bitmap
                    // lives in the face's glyph slot and is overwritten by the next load, so it is
                    // copied now.
                    const uint8_t* src = bmp.buffer + row * bmp.pitch;
                    uint8_t* dst = &px[(static_cast<size_t>(y + row) * aw + x) * 4];
                    for (int col = 0; col < g.width; ++col)
                        dst[col * 4 + 3] = src[col];
                }
                const float aw_f = static_cast<float>(aw), ah_f = static_cast<float>(m_atlas->Height());
                g.u0 = x / aw_f;
                g.v0 = y / ah_f;
                g.u1 = (x + g.width) / aw_f;
                g.v1 = (y + g.height) / ah_f;
            }
        }
    }
    return m_glyphs.emplace(key, g).first->second;
}

} // namespace engine
