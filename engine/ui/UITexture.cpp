/*
 * Holds a shared texture and a UV rectangle, marks the widget changed only when a setter brings a
 * different value, and fills one quad over the local rectangle.
 */
#include "engine/ui/UITexture.h"

namespace engine {

void UITexture::SetMainTexture(std::shared_ptr<Texture> texture) {
    if (texture == m_texture)
        return;
    m_texture = std::move(texture);
    MarkChanged();
}

void UITexture::SetUVRect(Rect r) {
    if (r == m_uvRect)
        return;
    m_uvRect = r;
    MarkChanged();
}

Texture* UITexture::MainTexture() const {
    return m_texture.get();
}

void UITexture::OnFill(UIGeometry& g) {
    const Rect r = LocalRect();
    // Picture v runs top-down; render targets store the bottom row first.
    float vTop = m_uvRect.y, vBottom = m_uvRect.y + m_uvRect.height;
    if (m_texture && !m_texture->TopRowFirst()) {
        // A UV rectangle with y 0 and height 0.25 gives v from 1 down to 0.75 here.
        vTop = 1 - m_uvRect.y;
        vBottom = 1 - (m_uvRect.y + m_uvRect.height);
    }
    g.AddQuad(r.xMin(), r.yMin(), r.xMax(), r.yMax(), m_uvRect.x, vBottom, m_uvRect.x + m_uvRect.width, vTop,
              0xffffffff);
}

} // namespace engine
