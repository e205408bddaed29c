/*
 * Composes the path of the bundle folder and logs the record table as it stands, so a reference
 * that was not given back shows up as a count above 0.
 */
#include "resources/ResMgr.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "resources/Res.h"

#include <fmt/format.h>

namespace CoolFramework {

std::string ResMgr::LocalPath() {
    return engine::Paths::PersistentDataPath() + "/ABResources/";
}

void ResMgr::DebugLog() const {
    engine::Log::Info("begin");
    for (const auto& res : LoadedResList)
        engine::Log::Info(fmt::format("Name:{0} Type:{1} RefCount:{2} State:{3}", res->Name(),
                                      res->FullTypeName(), res->RefCount(), ResStateName(res->State())));
    engine::Log::Info("end");
}

} // namespace CoolFramework
