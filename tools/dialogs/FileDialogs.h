// FileDialogs: the desktop's file and folder choosers, and its yes/no question, as the
// tools see them. Two
// implementations: ZenityDialogs (the desktop's own chooser, a zenity process started
// with an argument vector) and ScriptedDialogs (answers a test or script prepared).
// OpenFileDialog and LocalDialog call whichever is installed.
//
//   CoolFramework::FileDialogs::Install(std::make_shared<CoolFramework::ScriptedDialogs>(answers));
//   std::string path = CoolFramework::OpenFileDialog::OpenFile(dir, "png_jpg");   // "" on cancel
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace CoolFramework {

// One file-open request: what the chooser shows and which files it offers.
struct FileRequest {
    std::string title;                 // "选择地图"
    std::string initialDir;            // POSIX path; empty: the chooser's own choice
    std::string filterName;            // the extensions as the caller gave them ("png_jpg")
    std::vector<std::string> patterns; // "*.png", "*.jpg"
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's full path, "" when cancelled or when no chooser could be shown.
    virtual std::string OpenFile(const FileRequest& request) = 0;
    // The chosen folder's full path, "" when cancelled or failed.
    virtual std::string PickFolder(const std::string& title) = 0;
    // Asks a yes/no question; true only for an explicit yes (a closed or failed dialog
    // is a no).
    virtual bool Confirm(const std::string& title, const std::string& question) = 0;

    // The dialogs the tools use; ZenityDialogs until another is installed.
    static FileDialogs& Current();
    static void Install(std::shared_ptr<FileDialogs> dialogs);
};

} // namespace CoolFramework
