// OpenFileDialog: the map editor's file chooser. type lists the accepted extensions
// separated by "_" ("json", "png_jpg"); the chooser starts in path and offers files of
// those extensions.
//
//   std::string file = CoolFramework::OpenFileDialog::OpenFile(mapDirectory, "json");
//   if (file.empty()) return;   // cancelled
#pragma once

#include <string>
#include <string_view>

namespace CoolFramework {

class OpenFileDialog {
public:
    // The chosen file's full path, or "" when the chooser was cancelled. Logs the filter
    // (the type, a NUL shown as "\0", the pattern text) and the chosen path.
    static std::string OpenFile(const std::string& path, const std::string& type);
    // ";*.png;*.jpg" for "png_jpg": each extension as ";*." + extension.
    static std::string PatternText(std::string_view type);
};

// The folder picker of the tools' launcher.
class LocalDialog {
public:
    // The chosen folder, "" when cancelled; the path is logged.
    static std::string BrowseForFolder(const std::string& title = "选择工作文件夹");
};

} // namespace CoolFramework
