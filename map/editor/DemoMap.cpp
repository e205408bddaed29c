/*
 * Paints a landscape and lays map cells over it, using the same shape tests for both so that the
 * terrain codes match the colours. Write saves the picture first, then fills a MapData with cells,
 * fixed points and region settings and saves it under the same id. Nothing is random, so the
 * shapes and cells come out the same on each run.
 */
#include "map/editor/DemoMap.h"

#include "map/CellKey.h"
#include "map/MapData.h"
#include "map/MapFile.h"

#include "engine/gfx/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace Map {
namespace {

// Pixel space with y up, as the editor's: (0, 0) is the picture's bottom-left.
float RiverX(float y) {
    // The middle of the river swings between x 1110 and x 1390, one full wave taking about 1068
    // pixels of height (2π × 170).
    return 1250 + 140 * std::sin(y / 170.0f);
}
bool InRiver(float x, float y) {
    return std::abs(x - RiverX(y)) < 38;
}
bool InMountains(float x, float y) {
    // Three peaks along the top left.
    const float peaks[][2] = {{260, 1080}, {520, 1040}, {780, 1090}};
    // Each peak is a wedge that points down and widens upwards. For the first one the mountain
    // starts at y 750 when x is 260 (1080 - 330) and at y 860 when x is 360 (110 more).
    for (const auto& p : peaks)
        if (y > p[1] - 330 + std::abs(x - p[0]) * 1.1f)
            return true;
    return false;
}
bool InWoods(float x, float y) {
    const float dx = (x - 1650) / 230, dy = (y - 300) / 170;
    const float ex = (x - 420) / 200, ey = (y - 260) / 140;
    // Two ellipses, one around (1650, 300) with half axes 230 and 170, the other around (420, 260)
    // with 200 and 140. A point on the outline itself is outside.
    return dx * dx + dy * dy < 1 || ex * ex + ey * ey < 1;
}

std::vector<uint8_t> Landscape() {
    std::vector<uint8_t> rgba(static_cast<size_t>(DemoMap::Width) * DemoMap::Height * 4);
    for (int row = 0; row < DemoMap::Height; ++row)
        for (int x = 0; x < DemoMap::Width; ++x) {
            // Picture rows run downwards while the shape tests have y up, so row 0 becomes y 1079
            // and the last row y 0.
            const float fx = static_cast<float>(x), fy = static_cast<float>(DemoMap::Height - 1 - row);
            const float noise = std::sin(fx * 0.05f) * std::cos(fy * 0.07f) * 8;
            float r = 96 + noise, g = 150 + fy * 0.03f + noise, b = 72;
            if (InWoods(fx, fy)) {
                r = 46 + noise;
                g = 104 + noise;
                b = 52;
            }
            if (InMountains(fx, fy)) {
                const float shade = 120 + fy * 0.06f + noise;
                r = g = b = shade;
                if (fy > 960)
                    r = g = b = 235;
            }
            // Painted last, so water covers woods and mountains where they overlap. Write gets the
            // same precedence by testing the river first in its else-if chain; change the two
            // together.
            if (InRiver(fx, fy)) {
                r = 52;
                g = 112 + noise;
                b = 196;
            }
            uint8_t* p = &rgba[(static_cast<size_t>(row) * DemoMap::Width + x) * 4];
            // Converting a float outside the range of a byte is undefined in C++, hence the clamp
            // before each cast.
            p[0] = static_cast<uint8_t>(std::clamp(r, 0.0f, 255.0f));
            p[1] = static_cast<uint8_t>(std::clamp(g, 0.0f, 255.0f));
            p[2] = static_cast<uint8_t>(std::clamp(b, 0.0f, 255.0f));
            p[3] = 255;
        }
    return rgba;
}

} // namespace

void DemoMap::Write(const std::string& directory, int id) {
    std::filesystem::create_directories(directory);
    const std::string dir = directory.ends_with('/') ? directory : directory + "/";
    const std::vector<uint8_t> picture = Landscape();
    if (!engine::image::WritePng(MapFile::PngPath(dir, id), Width, Height, picture.data()))
        throw std::runtime_error("cannot write " + MapFile::PngPath(dir, id));

    MapData map;
    map.GridWidth = CellWidth;
    map.GridHeight = CellWidth / 2;
    const float w = static_cast<float>(map.GridWidth), h = static_cast<float>(map.GridHeight);
    // The cells the editor lays over the picture, in its order: column by column.
    const int cols = (Width / map.GridWidth) * 2 + 3, rows = Height / map.GridHeight + 2;
    // With 60 x 30 cells this makes 1920 / 60 × 2 + 3 = 67 columns, 30 pixels apart, and 1080 / 30
    // + 2 = 38 rows. The last ones lie at x 1980 and y 1110, past the picture's right and top
    // edges.
    for (int gx = 0; gx < cols; ++gx)
        for (int gy = 0; gy < rows; ++gy) {
            const float cx = std::floor(static_cast<float>(gx * (map.GridWidth / 2)));
            const float cy =
                std::floor(static_cast<float>(gy) * h + std::fmod(static_cast<float>(gx), 2.0f) * h * 0.5f);
            GridData cell;
            // Odd columns sit half a cell higher, so gx 3, gy 2 is the point (90, 75). Its diamond
            // position is x = 1.5 + 2.5 = 4 and y = 2.5 - 1.5 = 1.
            cell.WordPosX = static_cast<int>(std::floor(cx / w + cy / h));
            cell.WordPosY = static_cast<int>(std::floor(cy / h - cx / w));
            if (InRiver(cx, cy))
                cell.Land = 3;
            else if (InMountains(cx, cy))
                cell.Land = 2;
            else if (InWoods(cx, cy))
                cell.Land = 1;
            // Four fields of regions in the meadow.
            if (cx > 700 && cx < 1000 && cy > 100 && cy < 400)
                cell.Region = cx < 850 ? 1 : 2;
            if (cx > 1450 && cx < 1800 && cy > 650 && cy < 950)
                cell.Region = cy < 800 ? 3 : 4;
            if (cx > 100 && cx < 300 && cy > 450 && cy < 600)
                cell.Area = 2;
            map.GridDataDictionary->TryAdd(CellKey(cell.WordPosX, cell.WordPosY), cell);
        }
    // Sets a fixed point on a cell that is already laid; a position without a cell is passed over
    // silently.
    auto fix = [&](int x, int y, int kind, int touchId, const char* extra) {
        if (GridData* cell = map.GridDataDictionary->Find(CellKey(x, y))) {
            cell->Touch = kind;
            cell->TouchId = touchId;
            cell->Extra = extra;
        }
    };
    fix(20, -8, 5, 3001, "gate_east");
    fix(12, 2, 1, 1001, "");
    fix(30, 10, 2, 2001, "ore");
    fix(8, 8, 7, 4001, "intro");
    // Region settings as the region popup stores them: every kind, most of them empty.
    auto settings = [](int kind, int count, std::vector<std::string> candidates) {
        RegionData r;
        // All seven kinds get an entry, "0" to "6". The call with kind 6, count 2 and no
        // candidates stores a count of 2 under "6", 0 under the others and empty lists throughout.
        for (int k = 0; k < 7; ++k) {
            r.RefreshCount[std::to_string(k)] = k == kind ? count : 0;
            r.RefreshProbability[std::to_string(k)] = k == kind ? candidates : std::vector<std::string>{};
        }
        return r;
    };
    (*map.RegionDataDictionary)["1"] = settings(0, 3, {"1001_50", "1002_50"});
    (*map.RegionDataDictionary)["3"] = settings(6, 2, {});
    MapFile::Write(map, MapFile::JsonPath(dir, id));
}

} // namespace Map
