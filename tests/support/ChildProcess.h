// ChildProcess: a program a test or benchmark starts and talks to. It is started with an
// argument vector, never a shell command line; argv[0] is looked up on PATH unless it
// names a path. Each standard stream is inherited unless the streams say otherwise:
// standard input from a file, output and errors to /dev/null, to a file (created or
// truncated) or to a pipe this side reads; errors may also go wherever output goes.
// A process still running when its object goes is sent SIGTERM and waited for.
//
//   ChildProcess server({"node", "ws-server.js", "--port", "0"}, {.out = Output::Pipe});
//   const std::optional<std::string> line = server.ReadLine();   // "listening 40123"
//
//   if (RunProgram({"xmllint", "--noout", file}) != 0) ...        // its exit code
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrel::test {

enum class Output {
    Inherit,
    Null,     // /dev/null
    File,     // the streams' outFile / errFile, created or truncated
    Pipe,     // read with ReadLine / ReadAll (standard output only)
    SameAsOut // standard errors only: wherever standard output goes
};

struct ChildStreams {
    std::string in; // a file standard input reads; empty: inherited
    Output out = Output::Inherit;
    Output err = Output::Inherit;
    std::string outFile, errFile;
};

class ChildProcess {
public:
    // Check Started(): a program that cannot be started leaves Error() saying why.
    explicit ChildProcess(const std::vector<std::string>& argv, const ChildStreams& streams = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0 || m_status.has_value(); }
    // "cannot start <argv[0]>: <reason>"; empty once started.
    const std::string& Error() const { return m_error; }
    pid_t Pid() const { return m_pid; }

    // The next line of its piped output, without the newline (the last line also without
    // one); nothing once the output has ended or after the deadline.
    std::optional<std::string> ReadLine(double seconds = 20);
    // All of its piped output, up to the end of it.
    std::string ReadAll();

    // Sends a signal (while it has not been waited for).
    void Kill(int signal);
    // Its wait status (as waitpid gives it), once it has ended; Wait blocks until then,
    // TryWait answers at once (nothing while it runs). Both give -1 when it never started.
    int Wait();
    std::optional<int> TryWait();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::optional<int> m_status;
    std::string m_pending;
    std::string m_error;
};

// The exit code of a wait status; -1 for a process ended by a signal.
int ExitCode(int status);

// Runs a program to its end: its exit code, -1 when it could not be started or was
// ended by a signal.
int RunProgram(const std::vector<std::string>& argv, const ChildStreams& streams = {});

} // namespace kestrel::test
