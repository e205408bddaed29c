/*
 * Turns a map id into file paths and moves whole maps between memory and disk. Reading passes the
 * file's text to the MapData parser; writing goes the other way, through the JSON text of
 * MapSaveData. Saving also stores the background picture, and its steps are ordered so that the
 * map file comes last.
 */
#include "map/MapFile.h"

#include "map/MapTextFile.h"

#include "engine/core/Paths.h"

#include <fmt/format.h>

#include <filesystem>

namespace Map {

std::string MapFile::Directory() {
    return engine::Paths::PersistentDataPath() + "/Map/";
}

std::string MapFile::JsonPath(std::string_view directory, int id) {
    return fmt::format("{}{}.json", directory, id);
}

std::string MapFile::PngPath(std::string_view directory, int id) {
    return fmt::format("{}{}.png", directory, id);
}

std::string MapFile::PicturePathOf(std::string_view mapFilePath) {
    std::string out;
    for (size_t at = 0;;) {
        const size_t found = mapFilePath.find("json", at);
        // After the last match found is npos, and substr cuts the huge count to the rest of the
        // path. Directory names count too: /json/12.json gives /png/12.png.
        out += mapFilePath.substr(at, found - at);
        if (found == std::string_view::npos)
            return out;
        out += "png";
        at = found + 4;
    }
}

std::string_view MapFile::LevelNameOf(std::string_view mapFilePath) {
    // The file dialog of the desktop build gives backslashes; paths made here use "/".
    const size_t slash = mapFilePath.find_last_of("\\/");
    const std::string_view name =
        slash == std::string_view::npos ? mapFilePath : mapFilePath.substr(slash + 1);
    // Without a dot, find gives npos and the whole name is returned.
    return name.substr(0, name.find('.'));
}

MapData MapFile::Read(const std::string& path) {
    return MapData::AnalysisMapData(MapTextFile::Read(path));
}

void MapFile::Write(const MapData& map, const std::string& path) {
    MapTextFile::Write(map.ToMapSaveData().ToJson(), path);
}

void MapFile::Save(const MapData& map, const std::string& directory, int id, const std::string& bgFilePath) {
    // Built before the disk is touched, so a map that cannot be written as JSON throws with no
    // directory or picture created.
    const std::string text = map.ToMapSaveData().ToJson();
    std::filesystem::create_directories(directory);
    const std::string picture = PngPath(directory, id);
    if (!std::filesystem::exists(picture)) {
        // Copied under a temporary name first: a half-copied picture would never be
        // copied again.
        const std::string partial = picture + ".part";
        std::filesystem::copy_file(bgFilePath, partial, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(partial, picture);
    }
    MapTextFile::Write(text, JsonPath(directory, id));
}

} // namespace Map
