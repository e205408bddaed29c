// ResMgr: the process-wide table of live resource records, in order of creation. A
// record is in LoadedResList from its creation until it is released; loaders search it
// by Name and append to it.
//
//   CoolFramework::ResMgr::Instance().DebugLog();
#pragma once

#include "ui/Singleton.h"

#include <memory>
#include <string>
#include <vector>

namespace CoolFramework {

class Res;

class ResMgr : public Singleton<ResMgr> {
public:
    std::vector<std::shared_ptr<Res>> LoadedResList;

    // The persistent-data directory followed by "/ABResources/": where bundle files are read.
    static std::string LocalPath();

    // "begin", one "Name:{0} Type:{1} RefCount:{2} State:{3}" line per record, "end".
    void DebugLog() const;

private:
    friend class Singleton<ResMgr>;
    ResMgr() = default;
    ResMgr(const ResMgr&) = delete;
};

} // namespace CoolFramework
