/*
 * Turns UTF-8 text into one textured quad per visible glyph. OnFill drives the work: BuildLayout
 * breaks the text into lines and picks the pixel size, then the widget's box is resized if the
 * overflow mode asks for it, and the lines are placed in that box. Glyphs come from the default
 * font's atlas, whose generation is stored with each fill so that quads made against an older
 * atlas can be detected. Printed size and character count are by-products of the fill, so their
 * getters ask for the geometry first.
 */
#include "engine/ui/UILabel.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/Log.h"

#include "engine/ui/Utf8.h"

#include <cmath>

namespace engine {
namespace {

bool IsWide(char32_t c) {
    return c >= 0x2E80; // CJK and beyond break anywhere
}

} // namespace

struct UILabel::Layout {
    struct Line {
        std::u32string chars;
        float width = 0;
    };
    std::vector<Line> lines;
    int pixelSize = 0;
    float lineHeight = 0, ascender = 0;
    float width = 0, height = 0;
    int chars = 0;
};

UILabel::UILabel() {
    SetDimensions(200, 30);
}

void UILabel::SetText(const std::string& text) {
    if (text == m_text)
        return;
    m_text = text;
    MarkChanged();
}

void UILabel::SetFontSize(int size) {
    size = std::clamp(size, 1, 512);
    if (size == m_fontSize)
        return;
    m_fontSize = size;
    MarkChanged();
}

Font* UILabel::GetFont() const {
    return Font::Default().get();
}

void UILabel::SetAlignment(Alignment a) {
    m_alignment = a;
    MarkChanged();
}
void UILabel::SetVerticalAlignment(VerticalAlignment a) {
    m_verticalAlignment = a;
    MarkChanged();
}
void UILabel::SetOverflow(Overflow o) {
    m_overflow = o;
    MarkChanged();
}
void UILabel::SetMaxLineCount(int n) {
    m_maxLineCount = std::max(n, 0);
    MarkChanged();
}

Texture* UILabel::MainTexture() const {
    Font* font = GetFont();
    return font ? font->AtlasTexture().get() : nullptr;
}

Vector2 UILabel::PrintedSize() {
    Geometry();
    return m_printedSize;
}

int UILabel::PrintedCharacterCount() {
    Geometry();
    return m_printedChars;
}

// Needs a font, which OnFill checks first. Each pass of the loop lays the whole text out at one
// size; only ShrinkContent goes on to a smaller one.
void UILabel::BuildLayout(Layout& out) {
    Font* font = GetFont();
    const std::u32string text = utf8::Decode(m_text);
    const bool wrap = m_overflow != Overflow::ResizeFreely;
    const float maxWidth = static_cast<float>(Width());
    const float maxHeight = static_cast<float>(Height());

    for (int size = m_fontSize;; --size) {
        out = Layout{};
        out.pixelSize = size;
        out.lineHeight = font->LineHeight(size) + static_cast<float>(m_spacingY);
        out.ascender = font->Ascender(size);
        Layout::Line line;
        size_t lastBreak = std::u32string::npos; // index in line.chars after a space
        float widthAtBreak = 0;
        auto push = [&] {
            out.width = std::max(out.width, line.width);
            out.lines.push_back(std::move(line));
            line = {};
            lastBreak = std::u32string::npos;
        };
        for (char32_t c : text) {
            if (c == U'\n') {
                push();
                continue;
            }
            if (c == U'\r')
                continue;
            const float adv = font->GetGlyph(c, size).advance + static_cast<float>(m_spacingX);
            // With width 50 and every advance 10, "ab cdef" overflows at 'e' (60 > 50.5). The last
            // break is at 3, so "ab " is pushed with width 30, "cd" starts the next line and 'e'
            // and 'f' follow. A character wider than the box still gets a line, since an empty
            // line never wraps.
            if (wrap && !line.chars.empty() && line.width + adv > maxWidth + 0.5f) {
                if (!IsWide(c) && c != U' ' && lastBreak != std::u32string::npos &&
                    lastBreak < line.chars.size()) {
                    // Move the unfinished word to the next line.
                    std::u32string rest = line.chars.substr(lastBreak);
                    line.chars.resize(lastBreak);
                    line.width = widthAtBreak;
                    push();
                    for (char32_t r : rest) {
                        line.chars.push_back(r);
                        line.width += font->GetGlyph(r, size).advance + static_cast<float>(m_spacingX);
                    }
                } else {
                    push();
                }
                // A space that overflows is dropped, or the new line would start with it.
                if (c == U' ')
                    continue;
            }
            line.chars.push_back(c);
            line.width += adv;
            if (c == U' ' || IsWide(c)) {
                lastBreak = line.chars.size();
                widthAtBreak = line.width;
            }
        }
        // Pushes the last line even when it is empty, so there is at least one: empty text has one
        // line, and text ending in a line break has an empty one after it.
        push();
        // ShrinkContent keeps the extra lines here, because their count is what makes tooTall ask
        // for a smaller size.
        if (m_maxLineCount > 0 && static_cast<int>(out.lines.size()) > m_maxLineCount &&
            m_overflow != Overflow::ShrinkContent)
            out.lines.resize(static_cast<size_t>(m_maxLineCount));
        // lineHeight includes the spacing below a line, and the last line has none: three lines of
        // 24 with spacing 4 are 68 high.
        out.height = out.lineHeight * static_cast<float>(out.lines.size()) - static_cast<float>(m_spacingY);

        const bool tooTall = out.height > maxHeight + 0.5f ||
                             (m_maxLineCount > 0 && static_cast<int>(out.lines.size()) > m_maxLineCount);
        // At size 4 the search ends and the layout stays as it is, even if still too tall.
        if (m_overflow != Overflow::ShrinkContent || !tooTall || size <= 4)
            break;
    }
    if (m_overflow == Overflow::ClampContent) {
        // Adding one spacing back allows for the last line having none below it: height 50,
        // spacing 4 and lineHeight 24 give 54 / 24, so 2 lines. One line stays even in a box too
        // low for it.
        const int fit =
            std::max(1, static_cast<int>((maxHeight + static_cast<float>(m_spacingY)) / out.lineHeight));
        if (static_cast<int>(out.lines.size()) > fit) {
            out.lines.resize(static_cast<size_t>(fit));
            out.height = out.lineHeight * static_cast<float>(fit) - static_cast<float>(m_spacingY);
        }
    }
    out.width = 0;
    for (const auto& l : out.lines) {
        out.width = std::max(out.width, l.width);
        out.chars += static_cast<int>(l.chars.size());
    }
}

void UILabel::OnFill(UIGeometry& g) {
    Font* font = GetFont();
    if (!font) {
        if (!m_fontMissingLogged && !m_text.empty()) {
            Log::Error(fmt::format("label {}: no font, text not drawn", Name()));
            m_fontMissingLogged = true;
        }
        m_printedSize = {};
        m_printedChars = 0;
        return;
    }
    Layout layout;
    BuildLayout(layout);
    m_atlasGeneration = font->AtlasGeneration();
    // The box is resized before LocalRect is read, so the alignment below works on the new size.
    // Rounding up keeps it from being smaller than the measured text.
    if (m_overflow == Overflow::ResizeFreely)
        SetDimensions(static_cast<int>(std::ceil(layout.width)), static_cast<int>(std::ceil(layout.height)));
    else if (m_overflow == Overflow::ResizeHeight)
        SetDimensions(Width(), static_cast<int>(std::ceil(layout.height)));
    m_printedSize = {layout.width, layout.height};
    m_printedChars = layout.chars;

    const Rect r = LocalRect();
    float top = r.yMax();
    if (m_verticalAlignment == VerticalAlignment::Middle)
        top = r.yMax() - (r.height - layout.height) * 0.5f;
    else if (m_verticalAlignment == VerticalAlignment::Bottom)
        top = r.yMin() + layout.height;
    top = std::round(top);

    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const auto& line = layout.lines[i];
        float pen = r.xMin();
        if (m_alignment == Alignment::Center)
            pen = r.xMin() + (r.width - line.width) * 0.5f;
        else if (m_alignment == Alignment::Right)
            pen = r.xMax() - line.width;
        pen = std::round(pen);
        const float baseline = std::round(top - layout.ascender - layout.lineHeight * static_cast<float>(i));
        char32_t prev = 0;
        for (char32_t c : line.chars) {
            if (prev)
                pen += font->Kerning(prev, c, layout.pixelSize);
            const Glyph& gl = font->GetGlyph(c, layout.pixelSize);
            if (gl.width > 0 && gl.height > 0) {
                const float x0 = pen + static_cast<float>(gl.bearingX);
                const float y1 = baseline + static_cast<float>(gl.bearingY);
                const float y0 = y1 - static_cast<float>(gl.height);
                // AddQuad gives its first v to the bottom edge y0, so the glyph's v1 goes there
                // and its v0 to the top.
                g.AddQuad(x0, y0, x0 + static_cast<float>(gl.width), y1, gl.u0, gl.v1, gl.u1, gl.v0,
                          0xffffffff);
            }
            pen += gl.advance + static_cast<float>(m_spacingX);
            prev = c;
        }
    }
    // Glyphs added by this fill may have grown the atlas under the quads made earlier.
    if (font->AtlasGeneration() != m_atlasGeneration) {
        // Quads already written may point at old places in the atlas, so all are thrown away and
        // laid out afresh.
        g.Clear();
        OnFill(g);
    }
}

// True once the atlas has moved on since this label's last fill, for example through another
// label's new glyphs.
bool UILabel::IsGeometryStale() const {
    Font* font = GetFont();
    return font && font->AtlasGeneration() != m_atlasGeneration;
}

void UILabel::Fields(FieldArchive& a) {
    UIWidget::Fields(a);
    a.Field("text", m_text);
    a.Field("fontSize", m_fontSize);
    a.Field("alignment", m_alignment);
    a.Field("verticalAlignment", m_verticalAlignment);
    a.Field("overflow", m_overflow);
    a.Field("spacingX", m_spacingX);
    a.Field("spacingY", m_spacingY);
    a.Field("maxLineCount", m_maxLineCount);
    // Reading writes the members without the setters, which would otherwise mark the change.
    if (a.IsReading())
        MarkChanged();
}

} // namespace engine
