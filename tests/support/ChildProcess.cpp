/*
 * Starts a program with posix_spawnp, reads its standard output through a pipe and collects its
 * wait status. The constructor turns the stream choices into spawn file actions and leaves either
 * a positive m_pid or a message in m_error. ReadLine and ReadAll share m_pending, the bytes read
 * but not yet handed out, so calls to the two can be mixed. Wait and TryWait keep the status in
 * m_status and set m_pid to -1, so a reaped pid is never signalled. Neither reads the pipe: a
 * child that writes more than it holds needs its output read first.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

extern char** environ;

namespace kestrel::test {

namespace {

// The spawn file action that sends one standard stream where `kind` says.
void Redirect(posix_spawn_file_actions_t& actions, int fd, Output kind, const std::string& file,
              int pipeEnd) {
    switch (kind) {
    case Output::Inherit:
        return;
    case Output::Null:
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
        return;
    case Output::File:
        posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        return;
    case Output::Pipe:
        posix_spawn_file_actions_adddup2(&actions, pipeEnd, fd);
        return;
    case Output::SameAsOut:
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, fd);
        return;
    }
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildStreams& streams) {
    if (argv.empty()) {
        m_error = "cannot start a program without a name";
        return;
    }
    // Both ends close on exec: the child gets its end as its standard output only, so
    // other children started meanwhile never hold the pipe open.
    int pipeFds[2] = {-1, -1};
    if (streams.out == Output::Pipe && pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_error = "cannot start " + argv[0] + ": " + std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!streams.in.empty())
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, streams.in.c_str(), O_RDONLY, 0);
    Redirect(actions, STDOUT_FILENO, streams.out, streams.outFile, pipeFds[1]);
    // File actions run in the order they were added, so standard output is already in place when
    // SameAsOut copies it onto standard error.
    Redirect(actions, STDERR_FILENO, streams.err, streams.errFile, -1);
    // The pointers borrow the strings of argv, which outlive the spawn call; the list must end
    // with a null pointer.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end whether or not the spawn worked; while it stayed open,
    // reading would never reach the end of the output.
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    m_out = pipeFds[0];
    // posix_spawnp returns the error number itself, so the message is built from rc and not from
    // errno.
    if (rc != 0) {
        m_pid = -1;
        m_error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        if (m_out >= 0)
            close(m_out);
        m_out = -1;
    }
}

// The source is left with -1 for both pid and descriptor, so its destructor neither signals the
// child nor closes the pipe.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_out(std::exchange(other.m_out, -1)),
      m_status(std::exchange(other.m_status, std::nullopt)), m_pending(std::move(other.m_pending)),
      m_error(std::move(other.m_error)) {}

ChildProcess::~ChildProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        Wait();
    }
    if (m_out >= 0)
        close(m_out);
}

std::optional<std::string> ChildProcess::ReadLine(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Buffered text is looked at before the deadline, so a line already here is returned even
        // with no time left. With "a\nb" pending this gives "a" and keeps "b".
        if (const size_t nl = m_pending.find('\n'); nl != std::string::npos) {
            std::string line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return line;
        }
        // The deadline is fixed on entry, so a line arriving in many small pieces still shares one
        // time budget.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (m_out < 0 || left.count() <= 0)
            return std::nullopt;
        pollfd fd{m_out, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        // At the end of the output an unfinished last line is handed out once; later calls find
        // m_out at -1 and return nothing.
        if (n <= 0) {
            close(m_out);
            m_out = -1;
            if (m_pending.empty())
                return std::nullopt;
            return std::exchange(m_pending, {});
        }
        m_pending.append(buffer, static_cast<size_t>(n));
    }
}

std::string ChildProcess::ReadAll() {
    std::string out = std::exchange(m_pending, {});
    char buffer[4096];
    // Has no deadline: it blocks until every write end of the pipe is closed, including copies the
    // child passed on.
    for (ssize_t n; m_out >= 0 && (n = read(m_out, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    if (m_out >= 0)
        close(m_out);
    m_out = -1;
    return out;
}

void ChildProcess::Kill(int signal) {
    if (m_pid > 0)
        kill(m_pid, signal);
}

int ChildProcess::Wait() {
    if (m_pid > 0) {
        int status = 0;
        // A signal handled by this process can interrupt the wait, which is then simply repeated.
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_status = status;
        m_pid = -1;
    }
    return m_status.value_or(-1);
}

std::optional<int> ChildProcess::TryWait() {
    if (!Started())
        return -1;
    if (m_pid > 0) {
        int status = 0;
        // With WNOHANG waitpid gives 0 while the child runs; m_pid stays set, so a later call asks
        // again.
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return std::nullopt;
        m_status = status;
        m_pid = -1;
    }
    return m_status;
}

int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& argv, const ChildStreams& streams) {
    ChildProcess process(argv, streams);
    // The -1 that Wait gives for a program never started is not a wait status, so it must not
    // reach ExitCode.
    if (!process.Started())
        return -1;
    return ExitCode(process.Wait());
}

} // namespace kestrel::test
