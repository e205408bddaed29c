// MapEditorArt: the map editor's own pictures — the atlas of its widgets (the cell
// diamond, a plain square for swatches and markers, a framed box for buttons and fields,
// the walking figure's idle_* and run_* frames) and the grid-line tile laid over the
// background picture. They are drawn here; the build writes them out (WriteSources) and
// packs them with kestrel-pack into the bundle "tools/mapeditor", which the program loads
// at start (LoadBundle). Without that bundle the drawn pictures serve.
//
//   Map::MapEditorArt::LoadBundle(contentDir + "/tools/tools/mapeditor");
//   sprite->SetAtlas(Map::MapEditorArt::Atlas()); sprite->SetSpriteName(Map::MapEditorArt::Cell);
#pragma once

#include <memory>
#include <string>

namespace engine {
class Texture2D;
class UIAtlas;
} // namespace engine

namespace Map {

struct MapEditorArt {
    static constexpr const char* Cell = "cell";     // a filled diamond touching the sprite's edges
    static constexpr const char* Square = "square"; // plain white
    static constexpr const char* Frame = "frame";   // a framed box, sliced

    // One atlas shared by every editor widget, so the cells batch into one draw.
    static const std::shared_ptr<engine::UIAtlas>& Atlas();
    // One cell of the grid overlay, made for cells 64 x 32 pixels: a diamond outline
    // whose corners touch the middles of the tile's edges. Tiled (repeat wrap), corners
    // and centres of the tiles are the cell centres of the map.
    static const std::shared_ptr<engine::Texture2D>& GridLineTile();
    static constexpr int GridTileWidth = 64;
    static constexpr int GridTileHeight = 32;

    static constexpr const char* BundleName = "tools/mapeditor";
    // The pictures as kestrel-pack sources: MapEditorAtlas.png with MapEditorAtlas.atlas,
    // GridLine.png, and content.json describing the bundle. Throws on a write failure.
    static void WriteSources(const std::string& directory);
    // Takes the atlas and the grid tile from the packed bundle; false (logged, the drawn
    // pictures kept) when the bundle is missing or lacks them.
    static bool LoadBundle(const std::string& path);
};

} // namespace Map
