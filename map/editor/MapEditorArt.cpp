/*
 * Draws the editor's pictures pixel by pixel into a sprite atlas and a repeating grid tile, and
 * moves them to and from disk. The atlas and tile in use live in two function-local statics, drawn
 * on first request; Atlas and GridLineTile hand them out, and LoadBundle replaces both together
 * once a bundle has passed its checks. WriteSources draws fresh copies, so its files hold the
 * drawn pictures even after a bundle was loaded. MakeAtlas also serves LoadBundle as the list of
 * sprite names a bundle must contain.
 */
#include "map/editor/MapEditorArt.h"

#include "engine/content/AssetBundle.h"
#include "engine/content/ContentAssets.h"
#include "engine/core/Log.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UIAtlas.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace Map {
namespace {

constexpr int kAtlasSize = 256;
constexpr int kFigureW = 24, kFigureH = 32;

// A diamond filling a w x h box at (x0, y0), anti-aliased over about one pixel.
void DrawDiamond(engine::Texture2D& tex, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = std::abs((static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2 - 1);
            const float v = std::abs((static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2 - 1);
            // u + v is 0 at the centre and 1 on the outline, so this is roughly the distance to
            // the outline in pixels, positive inside. For 64 x 32 the factor is 16: pixel (31, 15)
            // gives 15.25 and full alpha, pixel (0, 0) gives -15.25 and none. The colour stays
            // white at alpha 0, so filtering does not darken the rim.
            const float inside = (1 - (u + v)) * static_cast<float>(std::min(w, h)) * 0.5f;
            tex.SetPixel(x0 + x, y0 + y, {1, 1, 1, std::clamp(inside + 0.5f, 0.0f, 1.0f)});
        }
}

// The walking figure seen from one of the five drawn directions: a body, a head and a
// nose dot towards the facing, the legs apart by frame while running.
void DrawFigure(engine::Texture2D& tex, int x0, int y0, float facingDegrees, bool run, int frame) {
    const float rad = facingDegrees * 3.14159265f / 180.0f;
    // Angles run counter-clockwise from the right: 90 gives fx 0 and fy -1, which puts the nose at
    // y 4, above the head's centre at y 7.
    const float fx = std::cos(rad), fy = -std::sin(rad); // texture rows grow downward
    // Odd running frames drop body, head and nose by 1.5 rows while the legs stay where they are.
    const float bob = run && frame % 2 == 1 ? 1.5f : 0.0f;
    const float stride = run ? (frame % 2 == 0 ? 4.0f : -4.0f) : 2.0f;
    for (int y = 0; y < kFigureH; ++y)
        for (int x = 0; x < kFigureW; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            engine::Color c = engine::Color::Clear();
            auto disc = [&](float cx, float cy, float r) {
                return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
            };
            const bool leg = (std::abs(px - (12 - stride)) < 1.6f || std::abs(px - (12 + stride)) < 1.6f) &&
                             py > 22 && py < 31;
            // Later shapes overwrite earlier ones, so the order is back to front: legs, body,
            // head, nose. A pixel that none of them covers is written as clear, so the whole 24 x
            // 32 box is replaced.
            if (leg)
                c = {0.2f, 0.2f, 0.35f, 1};
            if (disc(12, 16 + bob, 7))
                c = {0.85f, 0.25f, 0.3f, 1};
            if (disc(12, 7 + bob, 5))
                c = {0.98f, 0.85f, 0.7f, 1};
            if (disc(12 + fx * 4.0f, 7 + bob + fy * 3.0f, 1.6f))
                c = {0.1f, 0.1f, 0.1f, 1};
            tex.SetPixel(x0 + x, y0 + y, c);
        }
}

std::shared_ptr<engine::UIAtlas> MakeAtlas() {
    auto tex = std::make_shared<engine::Texture2D>(kAtlasSize, kAtlasSize, "MapEditorAtlas");
    DrawDiamond(*tex, 0, 0, 64, 32);
    // The square's white runs past its rectangle so bilinear sampling at its edge stays
    // white; two clear columns keep it from bleeding into the cell's right edge.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tex->SetPixel(66 + x, y, engine::Color::White());
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool edge = x < 2 || y < 2 || x >= 22 || y >= 22;
            tex->SetPixel(x, 40 + y, edge ? engine::Color(0.55f, 0.6f, 0.7f, 1) : engine::Color(1, 1, 1, 1));
        }
    auto atlas = std::make_shared<engine::UIAtlas>(tex);
    atlas->AddSprite({MapEditorArt::Cell, 0, 0, 64, 32});
    atlas->AddSprite({MapEditorArt::Square, 68, 2, 12, 12});
    // The border of 6 on each side is wider than the 2-pixel dark edge, so slicing keeps the edge
    // at its drawn thickness.
    atlas->AddSprite({MapEditorArt::Frame, 0, 40, 24, 24, 6, 6, 6, 6});
    // Figure frames from row 128 on: idle_<direction>_1 and run_<direction>_1 to _4.
    const std::pair<const char*, float> directions[] = {
        {"up", 90}, {"leftup", 135}, {"left", 180}, {"leftdown", 225}, {"down", 270}};
    int x = 0, y = 128;
    auto place = [&](const std::string& name, float facing, bool run, int frame) {
        // Ten figures fit in a row: after the tenth x is 240, and 240 + 24 passes 256, so the next
        // starts a new row. The 25 frames take rows 128, 160 and 192 and end at 224, inside the
        // texture.
        if (x + kFigureW > kAtlasSize) {
            x = 0;
            y += kFigureH;
        }
        DrawFigure(*tex, x, y, facing, run, frame);
        atlas->AddSprite({name, x, y, kFigureW, kFigureH});
        x += kFigureW;
    };
    // The scene refers to these names as text (idle_down_1 and the prefix idle_down_), and
    // LoadBundle looks each one up in the bundle, so a renamed sprite needs a newly packed bundle
    // too.
    for (const auto& [direction, facing] : directions) {
        place(std::string("idle_") + direction + "_1", facing, false, 0);
        for (int frame = 1; frame <= 4; ++frame)
            place(std::string("run_") + direction + "_" + std::to_string(frame), facing, true, frame);
    }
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
            // Measured along the vertical, where one unit of v is 16 pixels. Pixel (0, 15) has u +
            // v = 1.015625, so d is 0.25 and its alpha 0.75 * 0.6 = 0.45; from one pixel away the
            // line is fully transparent.
            const float d = std::abs(1 - (u + v)) * static_cast<float>(h) * 0.5f;
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f) * 0.6f;
            tex->SetPixel(x, y, {1, 1, 1, a});
        }
    tex->SetWrap(engine::WrapMode::Repeat);
    return tex;
}

// Returns the static itself by mutable reference, which is what lets LoadBundle assign a new
// atlas; the public accessor exposes it as const.
std::shared_ptr<engine::UIAtlas>& CurrentAtlas() {
    static std::shared_ptr<engine::UIAtlas> atlas = MakeAtlas();
    return atlas;
}

std::shared_ptr<engine::Texture2D>& CurrentGridLineTile() {
    static std::shared_ptr<engine::Texture2D> tile = MakeGridLineTile();
    return tile;
}

// A texture of our own holding the pixels of a bundle's texture (bundles own theirs).
std::shared_ptr<engine::Texture2D> CopyOf(const engine::Texture2D& source, const std::string& name) {
    // Created empty; SetPixels32 supplies size and pixels. Only pixels are carried over, so other
    // settings such as the wrap mode are up to the caller.
    auto copy = std::make_shared<engine::Texture2D>(0, 0, name);
    copy->SetPixels32(source.Width(), source.Height(), source.RawPixels());
    return copy;
}

void WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps line ends as written on every platform. A file that could not be opened
    // also ends in the exception below, because the stream is then already in a failed state.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void WritePng(const std::string& path, const engine::Texture2D& tex) {
    if (!engine::image::WritePng(path, tex.Width(), tex.Height(), tex.RawPixels().data()))
        throw std::runtime_error("cannot write " + path);
}

} // namespace

const std::shared_ptr<engine::UIAtlas>& MapEditorArt::Atlas() {
    return CurrentAtlas();
}

const std::shared_ptr<engine::Texture2D>& MapEditorArt::GridLineTile() {
    return CurrentGridLineTile();
}

void MapEditorArt::WriteSources(const std::string& directory) {
    std::filesystem::create_directories(directory);
    const std::shared_ptr<engine::UIAtlas> atlas = MakeAtlas();
    // MakeAtlas builds its atlas over a Texture2D, which the dereference below relies on.
    const auto* texture = dynamic_cast<const engine::Texture2D*>(atlas->GetTexture().get());
    WritePng(directory + "/MapEditorAtlas.png", *texture);
    WritePng(directory + "/GridLine.png", *MakeGridLineTile());
    nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
    for (const std::string& name : atlas->SpriteNames()) {
        const engine::UISpriteData* s = atlas->GetSprite(name);
        nlohmann::ordered_json sprite{{"name", name}, {"rect", {s->x, s->y, s->width, s->height}}};
        // Written as left, bottom, right, top, the order in which LoadBundle reads the border
        // back. Sprites without a border get no such key.
        if (s->HasBorder())
            sprite["border"] = {s->borderLeft, s->borderBottom, s->borderRight, s->borderTop};
        sprites.push_back(sprite);
    }
    WriteFile(directory + "/MapEditorAtlas.atlas",
              nlohmann::ordered_json{{"texture", "MapEditorAtlas"}, {"sprites", sprites}}.dump(1));
    // The JSON library reads a brace list as an object when each element is a pair headed by a
    // string, otherwise as an array. The extra brace level after "bundles" and "assets" is
    // therefore what makes them lists. Texture and atlas share one name and differ by type.
    const nlohmann::ordered_json content{
        {"bundles",
         {{{"name", BundleName},
           {"assets",
            {{{"name", "MapEditorAtlas"}, {"type", "texture"}, {"file", "MapEditorAtlas.png"}},
             {{"name", "MapEditorAtlas"}, {"type", "atlas"}, {"file", "MapEditorAtlas.atlas"}},
             {{"name", "GridLine"}, {"type", "texture"}, {"file", "GridLine.png"}}}}}}}};
    WriteFile(directory + "/content.json", content.dump(1));
}

bool MapEditorArt::LoadBundle(const std::string& path) {
    // The error_code overload does not throw, so a path that cannot be examined is treated like a
    // missing bundle.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        engine::Log::Info("map editor art: no bundle at " + path + ", the drawn pictures serve");
        return false;
    }
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle)
        return false;
    auto* packed = bundle->LoadAsset<engine::SpriteAtlas>("MapEditorAtlas");
    auto* grid = bundle->LoadAsset<engine::ContentTexture>("GridLine");
    if (!packed || !packed->Texture() || !grid) {
        engine::Log::Error("map editor art: bundle " + path + " lacks MapEditorAtlas or GridLine");
        bundle->Unload();
        return false;
    }
    auto atlas = std::make_shared<engine::UIAtlas>(CopyOf(*packed->Texture(), "MapEditorAtlas"));
    const std::shared_ptr<engine::UIAtlas> drawn = MakeAtlas();
    // The drawn atlas decides what is required: a bundle lacking a single frame, say run_left_3,
    // is refused whole rather than mixed with drawn sprites.
    for (const std::string& name : drawn->SpriteNames()) {
        const engine::Sprite* s = packed->GetSprite(name);
        if (!s) {
            engine::Log::Error("map editor art: bundle " + path + " lacks the sprite " + name);
            bundle->Unload();
            return false;
        }
        const engine::Rect r = s->GetRect();
        const engine::Vector4 b = s->Border(); // left, bottom, right, top
        // AddSprite takes the border as left, right, top, bottom, hence the order x, z, w, y.
        atlas->AddSprite({name, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                          static_cast<int>(r.height), static_cast<int>(b.x), static_cast<int>(b.z),
                          static_cast<int>(b.w), static_cast<int>(b.y)});
    }
    auto tile = CopyOf(*grid, "MapEditorGridLine");
    tile->SetWrap(engine::WrapMode::Repeat);
    // Both are replaced only here, after the last check, so each earlier return leaves the
    // previous pair in place. The copies hold their own pixels, which allows the unload that
    // follows.
    CurrentAtlas() = atlas;
    CurrentGridLineTile() = tile;
    bundle->Unload();
    engine::Log::Info("map editor art: " + path);
    return true;
}

} // namespace Map
