// DemoMap: the demo map of the tools — a 1920 x 1080 landscape (meadow, a river, a
// mountain range, woods) with 60 x 30 cells painted to match: rivers and mountains
// block walking, regions and areas mark a few fields, a handful of fixed points. The
// build writes it into the content folder with `kestrel-tools --write-demo-map DIR`.
//
//   Map::DemoMap::Write("/tmp/maps", 1);   // /tmp/maps/1.json and /tmp/maps/1.png
#pragma once

#include <string>

namespace Map {

struct DemoMap {
    static constexpr int Width = 1920, Height = 1080, CellWidth = 60;
    // Writes id.png and id.json into directory (made when missing); throws on failure.
    static void Write(const std::string& directory, int id);
};

} // namespace Map
