// EditorMain: the tools' work folder. Every table tool reads and writes below
// WORKURL; the chosen folder persists in the preference "work_url".
#pragma once

#include <string>

namespace CoolFramework {

class EditorMain {
public:
    static std::string WORKURL;

    // Launcher start: WORKURL from the preference "work_url" (logged), or
    // defaultWorkUrl() when none is stored (nothing is stored then).
    static void loadWorkUrl();
    // The work folder before one is chosen: "kestrel-work" in the user's home folder
    // ($HOME; the persistent-data folder when there is no home).
    static std::string defaultWorkUrl();
    // A chosen folder becomes the work folder and is stored.
    static void setWorkUrl(const std::string& path);
    // What keeps path from serving as the work folder ("does not exist", "is not a
    // folder", "cannot be written"), "" when it can.
    static std::string workFolderProblem(const std::string& path);
    // The scenes' words for a workFolderProblem ("不存在").
    static std::string problemInChinese(const std::string& problem);
    // WORKURL for writing below it; throws TableDataError when no folder is chosen,
    // so nothing is ever written relative to the file system root.
    static const std::string& requireWorkUrl();
};

} // namespace CoolFramework
