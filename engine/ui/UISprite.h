// UISprite: a sprite of an atlas drawn simple (stretched), sliced (nine-slice border) or
// filled (only FillAmount of it, horizontally, vertically or radially). Without an
// atlas or sprite it draws a solid rectangle in its colour — swatches, bars, markers.
//
//   auto* bar = go->AddComponent<engine::UISprite>();
//   bar->SetAtlas(atlas); bar->SetSpriteName("progress");
//   bar->SetType(engine::UISprite::Type::Filled); bar->SetFillAmount(0.4f);
#pragma once

#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIWidget.h"

#include <memory>
#include <string>

namespace engine {

class UISprite : public UIWidget {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillDirection { Horizontal, Vertical, Radial360 };

    const std::shared_ptr<UIAtlas>& Atlas() const { return m_atlas; }
    void SetAtlas(std::shared_ptr<UIAtlas> atlas);
    const std::string& SpriteName() const { return m_spriteName; }
    void SetSpriteName(const std::string& name);
    // The atlas entry drawn, or nullptr (solid colour).
    const UISpriteData* GetSpriteData() const;

    Type GetType() const { return m_type; }
    void SetType(Type t);
    FillDirection GetFillDirection() const { return m_fillDirection; }
    void SetFillDirection(FillDirection d);
    float FillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);
    // Filled from the right (top, counter-clockwise) instead of the left.
    bool Invert() const { return m_invert; }
    void SetInvert(bool v);
    // Size the widget to the sprite's pixel size.
    void MakePixelPerfect();

    Texture* MainTexture() const override;
    Material* DrawMaterial() const override;
    void Fields(FieldArchive& archive) override;

protected:
    void OnFill(UIGeometry& geometry) override;

private:
    std::shared_ptr<UIAtlas> m_atlas;
    std::string m_spriteName;
    Type m_type = Type::Simple;
    FillDirection m_fillDirection = FillDirection::Horizontal;
    float m_fillAmount = 1;
    bool m_invert = false;
};

} // namespace engine
