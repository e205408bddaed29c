// Whole-file text reading and writing for the map files: UTF-8 without a byte-order
// mark. Writing goes through a temporary file beside the target that replaces it only
// once it is complete, so a failed write never leaves a truncated map behind.
// Failures (missing file, missing directory, no access) are thrown to the caller as
// std::filesystem::filesystem_error naming the path.
#pragma once

#include <string>
#include <string_view>

namespace Map {

class MapTextFile {
public:
    // The whole text; a leading UTF-8 byte-order mark is dropped.
    static std::string Read(const std::string& path);
    // Creates the file or replaces it with value; the directory must exist.
    static void Write(std::string_view value, const std::string& path);
};

} // namespace Map
