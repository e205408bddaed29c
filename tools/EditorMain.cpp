#include "tools/EditorMain.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "tools/TableDataError.h"

namespace CoolFramework {

std::string EditorMain::WORKURL;

void EditorMain::loadWorkUrl() {
    if (!engine::Prefs::HasKey("work_url")) {
        WORKURL = "C:\\work";
        return;
    }
    WORKURL = engine::Prefs::GetString("work_url");
    engine::Log::Info("workUrl:" + WORKURL);
}

void EditorMain::setWorkUrl(const std::string& path) {
    WORKURL = path;
    engine::Prefs::SetString("work_url", path);
}

const std::string& EditorMain::requireWorkUrl() {
    if (WORKURL.empty())
        throw TableDataError("no work folder chosen");
    return WORKURL;
}

} // namespace CoolFramework
