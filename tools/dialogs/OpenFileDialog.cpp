/*
 * Turns an extension list joined by underscores into chooser patterns and hands the request to the
 * installed FileDialogs. The logged pattern text and the patterns sent both come from Extensions,
 * so they agree.
 */
#include "tools/dialogs/OpenFileDialog.h"

#include "tools/dialogs/FileDialogs.h"

#include "engine/core/Log.h"

namespace CoolFramework {
namespace {

std::vector<std::string> Extensions(std::string_view type) {
    std::vector<std::string> out;
    // at may reach size(), where the last piece is empty. Empty pieces are dropped: "png__jpg_"
    // gives png and jpg, and "" gives no extension at all.
    for (size_t at = 0; at <= type.size();) {
        const size_t bar = type.find('_', at);
        const std::string_view e = type.substr(at, bar == std::string_view::npos ? type.npos : bar - at);
        if (!e.empty())
            out.emplace_back(e);
        if (bar == std::string_view::npos)
            break;
        at = bar + 1;
    }
    return out;
}

} // namespace

std::string OpenFileDialog::PatternText(std::string_view type) {
    std::string text;
    for (const std::string& e : Extensions(type))
        text += ";*." + e;
    return text;
}

std::string OpenFileDialog::OpenFile(const std::string& path, const std::string& type) {
    const std::string pattern = PatternText(type);
    engine::Log::Info(type + "\\0" + pattern);
    FileRequest request{.title = "选择地图", .initialDir = path, .filterName = type};
    for (const std::string& e : Extensions(type))
        request.patterns.push_back("*." + e);
    std::string file = FileDialogs::Current().OpenFile(request);
    if (!file.empty())
        engine::Log::Info(file);
    return file;
}

std::string LocalDialog::BrowseForFolder(const std::string& title) {
    std::string folder = FileDialogs::Current().PickFolder(title);
    // Logged on a cancel too, as an empty line, unlike OpenFile above.
    engine::Log::Info(folder);
    return folder;
}

} // namespace CoolFramework
