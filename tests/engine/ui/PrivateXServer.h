// A private Xvfb for window suites: started before the first test, on a display number
// the server picks itself (-displayfd, so parallel runs never race for one), and stopped
// after the last. DISPLAY then names it for SDL, Xlib and the xdotool processes the
// tests start. -noreset: the server must not reset when a test's last connection closes,
// or the next test's connection can arrive mid-reset and fail. Without Xvfb installed
// the suite keeps whatever DISPLAY it was given.
//
//   static auto* const xserver = ::testing::AddGlobalTestEnvironment(new engine::test::PrivateXServer);
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace engine::test {

class PrivateXServer : public ::testing::Environment {
public:
    void SetUp() override {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                         "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            m_pid = 0;
            close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts connections.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    void TearDown() override { Stop(); }

private:
    void Stop() {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }
    pid_t m_pid = 0;
};

} // namespace engine::test
