// MapPicture: the background picture of a map, read from its file and checked before
// the editor takes it: it must exist, be a PNG or JPEG, and measure 1 to 16,384 pixels
// a side. The size is read from the header before anything is decoded, so an oversized
// picture is refused without allocating for it.
//
//   try { auto texture = Map::MapPicture::Load(path); ... }
//   catch (const Map::MapPictureError& e) { toast(e.what()); }   // "背景图 /x/bg.png 无法读取"
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {
class Texture2D;
}

namespace Map {

class MapPictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MapPicture {
    static constexpr int MaxSide = 16384;
    // The decoded picture; throws MapPictureError naming the file and what is wrong.
    static std::shared_ptr<engine::Texture2D> Load(const std::string& path);
};

} // namespace Map
