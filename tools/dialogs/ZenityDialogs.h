// ZenityDialogs: the desktop's file chooser through zenity. Each request starts
// `zenity --file-selection ...` with an argument vector (no shell), waits for it and
// takes the path it prints; a cancelled chooser (exit status 1), a missing zenity or
// any other failure gives "". The call blocks until the chooser closes, as a modal
// dialog does.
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

    // The argument vectors the requests run (argv[0] is the program).
    std::vector<std::string> OpenFileArguments(const FileRequest& request) const;
    std::vector<std::string> PickFolderArguments(const std::string& title) const;

    // Runs argv and returns its first output line when it exits with status 0.
    static std::optional<std::string> RunForLine(const std::vector<std::string>& argv);

private:
    std::string m_program;
};

} // namespace CoolFramework
