/*
 * Turns each request into an argument vector, runs the program and reads its answer from a pipe.
 * RunForStatus does the process work for all three requests; RunForLine adds the reading of a path
 * for the two choosers, while Confirm looks at the exit status alone.
 */
#include "tools/dialogs/ZenityDialogs.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace CoolFramework {

std::vector<std::string> ZenityDialogs::OpenFileArguments(const FileRequest& request) const {
    std::vector<std::string> argv{m_program, "--file-selection", "--title=" + request.title};
    if (!request.initialDir.empty()) {
        // A trailing slash opens the chooser inside the folder instead of selecting it.
        std::string dir = request.initialDir;
        if (!dir.ends_with('/'))
            dir += '/';
        argv.push_back("--filename=" + dir);
    }
    if (!request.patterns.empty()) {
        // For the filter name png_jpg with two patterns the argument ends in "png_jpg | *.png
        // *.jpg": the shown name, a bar, then the patterns separated by spaces.
        std::string filter = request.filterName + " |";
        for (const std::string& pattern : request.patterns)
            filter += " " + pattern;
        argv.push_back("--file-filter=" + filter);
    }
    return argv;
}

std::vector<std::string> ZenityDialogs::PickFolderArguments(const std::string& title) const {
    return {m_program, "--file-selection", "--directory", "--title=" + title};
}

std::vector<std::string> ZenityDialogs::ConfirmArguments(const std::string& title,
                                                         const std::string& question) const {
    // --no-markup: a question naming a row shows its text as it is.
    return {m_program, "--question", "--no-markup", "--title=" + title, "--text=" + question};
}

bool ZenityDialogs::Confirm(const std::string& title, const std::string& question) {
    // An empty optional is not equal to 0, so a program that could not run counts as no.
    return RunForStatus(ConfirmArguments(title, question)) == 0;
}

std::string ZenityDialogs::OpenFile(const FileRequest& request) {
    return RunForLine(OpenFileArguments(request)).value_or("");
}

std::string ZenityDialogs::PickFolder(const std::string& title) {
    return RunForLine(PickFolderArguments(title)).value_or("");
}

std::optional<std::string> ZenityDialogs::RunForLine(const std::vector<std::string>& args) {
    std::string out;
    if (RunForStatus(args, &out) != 0)
        return std::nullopt;
    // Without a newline find gives npos and substr keeps the whole text.
    out = out.substr(0, out.find('\n'));
    if (out.empty())
        return std::nullopt;
    return out;
}

std::optional<int> ZenityDialogs::RunForStatus(const std::vector<std::string>& args, std::string* output) {
    int fds[2];
    // O_CLOEXEC closes both pipe ends in the child; only the copy made on descriptor 1 survives
    // the exec.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    // The spawn call wants char* and not const char*, so the pointers go to these copies, which
    // must outlive the call.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // Its desktop-bus and settings warnings are not ours to show.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write end must be closed before reading, otherwise read would never report the
    // end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        // posix_spawnp returns its error number, so the text comes from spawned and not from
        // errno.
        engine::Log::Error(std::string("file chooser not started: ") + args[0] + ": " +
                           std::strerror(spawned));
        return std::nullopt;
    }
    std::string out;
    char buffer[4096];
    // The output is drained before waitpid, because a child blocked on a full pipe would never
    // exit.
    for (;;) {
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status to return.
    if (!WIFEXITED(status))
        return std::nullopt;
    if (output)
        *output = std::move(out);
    return WEXITSTATUS(status);
}

} // namespace CoolFramework
