// MapFile: where maps live on disk and how one is written and read back. A map with id
// n is two files in the map directory (persistent-data directory + "/Map/"):
// n + ".json", the map file, and n + ".png", a copy of its background picture (named
// .png whatever the picture's own format).
//
//   Map::MapFile::Save(map, Map::MapFile::Directory(), 12, "/pictures/forest.jpg");
//   Map::MapData again = Map::MapFile::Read(Map::MapFile::JsonPath(Map::MapFile::Directory(), 12));
#pragma once

#include "map/MapData.h"

#include <string>
#include <string_view>

namespace Map {

class MapFile {
public:
    // The persistent-data directory followed by "/Map/".
    static std::string Directory();
    static std::string JsonPath(std::string_view directory, int id);
    static std::string PngPath(std::string_view directory, int id);
    // The picture of an opened map file: the path with every "json" replaced by "png".
    static std::string PicturePathOf(std::string_view mapFilePath);
    // The part of a map file's name that holds its id: the text after the last "\" or
    // "/", up to its first "." ("12" for C:\maps\12.json).
    static std::string_view LevelNameOf(std::string_view mapFilePath);

    // The map in the file. Throws std::filesystem::filesystem_error when it cannot be read
    // and MapFormatError when its text is not a map.
    static MapData Read(const std::string& path);
    // Writes the map file; an existing file is replaced only by a complete new one.
    static void Write(const MapData& map, const std::string& path);
    // Stores map under id: creates the directory when missing, copies the picture to
    // id.png unless that exists, then writes id.json. Failures are thrown.
    static void Save(const MapData& map, const std::string& directory, int id, const std::string& bgFilePath);
};

} // namespace Map
