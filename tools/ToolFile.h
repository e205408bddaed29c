// ToolFile: whole-file reads and replacing writes for the table tools. A write goes to
// a temporary file next to the target and is renamed over it only when complete, so a
// failed write never leaves a shorter or broken file behind.
#pragma once

#include <string>
#include <string_view>

namespace CoolFramework {

class ToolFile {
public:
    // Throws TableDataError naming the path when the file cannot be read.
    static std::string ReadAll(const std::string& path);
    // Throws TableDataError naming the path when the file cannot be written; the
    // previous file, if any, is then unchanged.
    static void WriteReplacing(const std::string& path, std::string_view text);
};

} // namespace CoolFramework
