#include "map/editor/MapEditorArt.h"

#include "engine/gfx/Texture2D.h"
#include "engine/ui/UIAtlas.h"

#include <algorithm>
#include <cmath>

namespace Map {
namespace {

constexpr int kAtlasSize = 128;

// A diamond filling a w x h box at (x0, y0), anti-aliased over about one pixel.
void DrawDiamond(engine::Texture2D& tex, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = std::abs((static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2 - 1);
            const float v = std::abs((static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2 - 1);
            const float inside = (1 - (u + v)) * static_cast<float>(std::min(w, h)) * 0.5f;
            tex.SetPixel(x0 + x, y0 + y, {1, 1, 1, std::clamp(inside + 0.5f, 0.0f, 1.0f)});
        }
}

std::shared_ptr<engine::UIAtlas> MakeAtlas() {
    auto tex = std::make_shared<engine::Texture2D>(kAtlasSize, kAtlasSize, "MapEditorAtlas");
    DrawDiamond(*tex, 0, 0, 64, 32);
    // The square's white runs past its rectangle so bilinear sampling at its edge stays white.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tex->SetPixel(64 + x, y, engine::Color::White());
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool edge = x < 2 || y < 2 || x >= 22 || y >= 22;
            tex->SetPixel(x, 40 + y, edge ? engine::Color(0.55f, 0.6f, 0.7f, 1) : engine::Color(1, 1, 1, 1));
        }
    auto atlas = std::make_shared<engine::UIAtlas>(tex);
    atlas->AddSprite({MapEditorArt::Cell, 0, 0, 64, 32});
    atlas->AddSprite({MapEditorArt::Square, 66, 2, 12, 12});
    atlas->AddSprite({MapEditorArt::Frame, 0, 40, 24, 24, 6, 6, 6, 6});
    return atlas;
}

std::shared_ptr<engine::Texture2D> MakeGridLineTile() {
    const int w = MapEditorArt::GridTileWidth, h = MapEditorArt::GridTileHeight;
    auto tex = std::make_shared<engine::Texture2D>(w, h, "MapEditorGridLine");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance in pixels from the diamond |u| + |v| = 1 around the tile's centre.
            const float u = std::abs((static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2 - 1);
            const float v = std::abs((static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2 - 1);
            const float d = std::abs(1 - (u + v)) * static_cast<float>(h) * 0.5f;
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f) * 0.6f;
            tex->SetPixel(x, y, {1, 1, 1, a});
        }
    tex->SetWrap(engine::WrapMode::Repeat);
    return tex;
}

} // namespace

const std::shared_ptr<engine::UIAtlas>& MapEditorArt::Atlas() {
    static const std::shared_ptr<engine::UIAtlas> atlas = MakeAtlas();
    return atlas;
}

const std::shared_ptr<engine::Texture2D>& MapEditorArt::GridLineTile() {
    static const std::shared_ptr<engine::Texture2D> tile = MakeGridLineTile();
    return tile;
}

} // namespace Map
