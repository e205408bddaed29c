// MapErrorText: what the editor tells the user about a map that could not be read or
// written, in the editor's language: the problem of a map text (MapFormatError), or the
// file a file operation failed on and why (std::filesystem::filesystem_error), else the
// error's own message (the picture checks already speak Chinese).
//
//   catch (const std::exception& e) {
//       Toast(fmt::format("地图文件 {} 无法打开：{}", path, Map::MapErrorText(e, path)));
//   }
#pragma once

#include <exception>
#include <string>
#include <system_error>

namespace Map {

// subject: the file the message names already; a file error on it gives only the reason.
std::string MapErrorText(const std::exception& error, const std::string& subject = {});

} // namespace Map
