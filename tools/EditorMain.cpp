#include "tools/EditorMain.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "tools/TableDataError.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace CoolFramework {

std::string EditorMain::WORKURL;

void EditorMain::loadWorkUrl() {
    if (!engine::Prefs::HasKey("work_url")) {
        WORKURL = defaultWorkUrl();
        return;
    }
    WORKURL = engine::Prefs::GetString("work_url");
    engine::Log::Info("workUrl:" + WORKURL);
}

std::string EditorMain::defaultWorkUrl() {
    const char* home = std::getenv("HOME");
    return (home && *home ? std::string(home) : engine::Paths::PersistentDataPath()) + "/kestrel-work";
}

void EditorMain::setWorkUrl(const std::string& path) {
    WORKURL = path;
    engine::Prefs::SetString("work_url", path);
}

std::string EditorMain::problemInChinese(const std::string& problem) {
    if (problem == "is empty")
        return "是空的";
    if (problem == "does not exist")
        return "不存在";
    if (problem == "is not a folder")
        return "不是文件夹";
    if (problem == "cannot be written")
        return "无法写入";
    return problem;
}

std::string EditorMain::workFolderProblem(const std::string& path) {
    if (path.empty())
        return "is empty";
    std::error_code ec;
    // A failed lookup does not throw; its status counts as not existing.
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return "does not exist";
    if (!std::filesystem::is_directory(status))
        return "is not a folder";
    // Creating files in a folder takes search permission as well as write permission.
    if (::access(path.c_str(), W_OK | X_OK) != 0)
        return "cannot be written";
    return {};
}

const std::string& EditorMain::requireWorkUrl() {
    if (WORKURL.empty())
        throw TableDataError("no work folder chosen", "还没有选择工作目录");
    return WORKURL;
}

} // namespace CoolFramework
