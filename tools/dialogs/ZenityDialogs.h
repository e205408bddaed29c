// ZenityDialogs: the desktop's file chooser and question through zenity. Each request
// starts `zenity --file-selection ...` (or `--question`) with an argument vector (no
// shell), waits for it and takes the path it prints (or its exit status: 0 is yes); a
// cancelled chooser (exit status 1), a missing zenity or any other failure gives "" (or
// no). The call blocks until the dialog closes, as a modal dialog does.
#pragma once

#include "tools/dialogs/FileDialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace CoolFramework {

class ZenityDialogs : public FileDialogs {
public:
    explicit ZenityDialogs(std::string program = "zenity") : m_program(std::move(program)) {}

    std::string OpenFile(const FileRequest& request) override;
    std::string PickFolder(const std::string& title) override;
    bool Confirm(const std::string& title, const std::string& question) override;

    // The argument vectors the requests run (argv[0] is the program).
    std::vector<std::string> OpenFileArguments(const FileRequest& request) const;
    std::vector<std::string> PickFolderArguments(const std::string& title) const;
    std::vector<std::string> ConfirmArguments(const std::string& title, const std::string& question) const;

    // Runs argv and returns its first output line when it exits with status 0.
    static std::optional<std::string> RunForLine(const std::vector<std::string>& argv);
    // Runs argv and returns its exit status (nullopt when it could not run or did not
    // exit), its output in out when given.
    static std::optional<int> RunForStatus(const std::vector<std::string>& argv, std::string* out = nullptr);

private:
    std::string m_program;
};

} // namespace CoolFramework
