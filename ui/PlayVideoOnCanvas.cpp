/*
 * Start sizes the image once from the enclosing canvas and textureOriginSize, and Update then
 * keeps its texture in step with the player's. Later changes to the canvas size are not followed.
 */
#include "ui/PlayVideoOnCanvas.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/gfx/VideoPlayer.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UITexture.h"

#include <cmath>

namespace CoolFramework {

// Compares aspect ratios to pick the axis that fits exactly; the other overflows. A 1920 x 1080
// video on a 1080 x 1920 canvas is relatively wider, so height is 1920 and width is ceil(1920 *
// 1920 / 1080) = 3414. Both heights and the video width must be above zero.
std::pair<int, int> PlayVideoOnCanvas::CoverSize(float W, float H, float w, float h) {
    if (w / h > W / H) {
        const float height = std::ceil(H);
        return {static_cast<int>(std::ceil(w * (height / h))), static_cast<int>(height)};
    }
    const float width = std::ceil(W);
    return {static_cast<int>(width), static_cast<int>(std::ceil(h * (width / w)))};
}

engine::Vector2 PlayVideoOnCanvas::CanvasSize() const {
    // The search begins at the parent, so this object's own widget, whose size is being worked
    // out, is not taken as the canvas.
    for (engine::GameObject* go = gameObject()->Parent(); go; go = go->Parent())
        if (auto* widget = go->GetComponent<engine::UIWidget>())
            return {static_cast<float>(widget->Width()), static_cast<float>(widget->Height())};
    const float height = engine::UIRoot::Find() ? static_cast<float>(engine::UIRoot::Find()->ActiveHeight())
                                                : static_cast<float>(engine::Screen::Height());
    // Width follows the screen's aspect: height 1280 on a 1080 x 1920 screen gives 720.
    return {height * engine::Screen::Width() / engine::Screen::Height(), height};
}

void PlayVideoOnCanvas::Start() {
    m_player = gameObject()->GetComponent<engine::VideoPlayer>();
    m_image = gameObject()->GetComponent<engine::UITexture>();
    if (!m_image)
        return;
    const engine::Vector2 canvas = CanvasSize();
    auto [width, height] = CoverSize(canvas.x, canvas.y, textureOriginSize.x, textureOriginSize.y);
    m_image->SetDimensions(width, height);
}

void PlayVideoOnCanvas::Update() {
    // The player may have no texture yet, so this is retried each frame.
    if (!m_player || !m_image || !m_player->GetTexture())
        return;
    if (m_image->GetMainTexture() != m_player->GetTexture())
        m_image->SetMainTexture(m_player->GetTexture());
}

void PlayVideoOnCanvas::Fields(engine::FieldArchive& archive) {
    Behaviour::Fields(archive);
    archive.Field("textureOriginSize", textureOriginSize);
}

} // namespace CoolFramework
