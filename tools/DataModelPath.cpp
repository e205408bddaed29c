#include "tools/DataModelPath.h"

#include "engine/core/JsonReader.h"
#include "engine/core/Paths.h"
#include "tools/TableDataError.h"
#include "tools/ToolFile.h"

#include <fmt/format.h>

#include <filesystem>

namespace CoolFramework {

namespace fs = std::filesystem;

std::string DataModelPath::FromSettings() {
    const std::string path = engine::Paths::PersistentDataPath() + "/" + SettingsFile;
    std::error_code ec;
    if (!fs::exists(path, ec))
        return {};
    nlohmann::ordered_json doc;
    try {
        doc = engine::ReadOrderedJson(ToolFile::ReadAll(path));
    } catch (const engine::JsonTextError& e) {
        throw TableDataError(fmt::format("{}: not valid JSON ({})", path, e.what()));
    }
    const auto it = doc.is_object() ? doc.find(Setting) : doc.end();
    if (it == doc.end())
        return {};
    if (!it->is_string() || it->get<std::string>().empty())
        throw TableDataError(fmt::format("{}: \"{}\" is not the text of a path", path, Setting));
    return it->get<std::string>();
}

std::string DataModelPath::Resolve(const std::string& work, const std::string& chosen) {
    std::string path = chosen.empty() ? FromSettings() : chosen;
    if (path.empty())
        path = DefaultFile;
    if (fs::path(path).is_absolute())
        return path;
    return (fs::path(work) / path).lexically_normal().string();
}

} // namespace CoolFramework
