// UITexture: one whole texture (a picture, a downloaded image, a render target or a video
// frame) drawn into the widget's rectangle; UVRect selects part of it. Serves as the raw
// image element too.
//
//   auto* bg = go->AddComponent<engine::UITexture>();
//   bg->SetMainTexture(engine::Texture2D::LoadOrPlaceholder(path));
#pragma once

#include "engine/gfx/Texture.h"
#include "engine/ui/UIWidget.h"

#include <memory>

namespace engine {

class UITexture : public UIWidget {
public:
    const std::shared_ptr<Texture>& GetMainTexture() const { return m_texture; }
    void SetMainTexture(std::shared_ptr<Texture> texture);
    // x, y, width, height in 0..1 of the texture; y = 0 at the top.
    Rect UVRect() const { return m_uvRect; }
    void SetUVRect(Rect r);

    Texture* MainTexture() const override;

protected:
    void OnFill(UIGeometry& geometry) override;

private:
    std::shared_ptr<Texture> m_texture;
    Rect m_uvRect{0, 0, 1, 1};
};

} // namespace engine
