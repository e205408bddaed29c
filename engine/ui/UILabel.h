// UILabel: UTF-8 text (Chinese included) drawn from the font's glyph atlas, aligned
// inside the widget's rectangle. Overflow decides what happens to text that does not
// fit: shrink it, clip it, or resize the widget.
//
//   auto* label = go->AddComponent<engine::UILabel>();
//   label->SetText("正在下载(1/3)"); label->SetFontSize(28);
//   label->SetColor({1, 0.8f, 0, 1});
#pragma once

#include "engine/ui/Font.h"
#include "engine/ui/UIWidget.h"

#include <memory>
#include <string>

namespace engine {

class UILabel : public UIWidget {
public:
    enum class Alignment { Left, Center, Right };
    enum class VerticalAlignment { Top, Middle, Bottom };
    enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };

    UILabel();

    const std::string& Text() const { return m_text; }
    void SetText(const std::string& text);
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int size);
    Font* GetFont() const;

    Alignment GetAlignment() const { return m_alignment; }
    void SetAlignment(Alignment a);
    VerticalAlignment GetVerticalAlignment() const { return m_verticalAlignment; }
    void SetVerticalAlignment(VerticalAlignment a);
    Overflow GetOverflow() const { return m_overflow; }
    void SetOverflow(Overflow o);
    int SpacingX() const { return m_spacingX; }
    int SpacingY() const { return m_spacingY; }
    // 0 = no limit.
    int MaxLineCount() const { return m_maxLineCount; }
    void SetMaxLineCount(int n);

    // Size of the laid-out text in UI units (after wrapping and shrinking).
    Vector2 PrintedSize();
    // Number of characters (code points) drawn; less than the text's when clamped.
    int PrintedCharacterCount();

    Texture* MainTexture() const override;
    void Fields(FieldArchive& archive) override;

protected:
    void OnFill(UIGeometry& geometry) override;
    bool IsGeometryStale() const override;

private:
    struct Layout;
    void BuildLayout(Layout& out);

    std::string m_text;
    int m_fontSize = 24;
    Alignment m_alignment = Alignment::Left;
    VerticalAlignment m_verticalAlignment = VerticalAlignment::Top;
    Overflow m_overflow = Overflow::ShrinkContent;
    int m_spacingX = 0, m_spacingY = 0;
    int m_maxLineCount = 0;
    Vector2 m_printedSize{};
    int m_printedChars = 0;
    uint64_t m_atlasGeneration = 0;
    bool m_fontMissingLogged = false;
};

} // namespace engine
