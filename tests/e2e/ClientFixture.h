// Test fixture for the client as a player runs it: the kestrel binary of this build in
// a child process, its own persistent-data folder, the demo patch server and the game
// server running in this process on free ports of 127.0.0.1.
//
//   ClientRun run = RunKestrel({"--settings", settings, "--data", data, "--headless"});
//   EXPECT_THAT(run.log, HasSubstr("资源加载完成，进入游戏！"));
#pragma once

#include "apps/kestrel-gamed/GameServer.h"
#include "apps/kestrel-patchd/PatchServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::e2e {

namespace fs = std::filesystem;

inline std::string BinaryDir() {
    const char* dir = std::getenv("KESTREL_BINARY_DIR");
    return dir ? dir : ".";
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A port of 127.0.0.1 that nothing listens on (bound once, then released).
inline uint16_t ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

struct ClientRun {
    int exitCode = -1; // -1: killed after the time limit
    std::string log;   // stdout and stderr
    double seconds = 0;
};

// A started kestrel process writing stdout and stderr to its log file.
struct ClientProcess {
    kestrel::test::ChildProcess process;
    fs::path logFile;
    std::chrono::steady_clock::time_point start;
    std::string error; // why it could not start

    // Waits until the log holds text; false after limitSeconds.
    bool WaitForLog(const std::string& text, double limitSeconds = 120) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (std::chrono::steady_clock::now() < until) {
            if (ReadText(logFile).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Waits for the exit; kills the process after limitSeconds.
    ClientRun Wait(double limitSeconds = 120) {
        ClientRun run;
        if (!process.Started()) {
            run.log = error;
            return run;
        }
        std::optional<int> status;
        while (!(status = process.TryWait())) {
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
                limitSeconds) {
                process.Kill(SIGKILL);
                process.Wait();
                run.log = ReadText(logFile) + "\n[killed after the time limit]";
                return run;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.exitCode = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
        run.log = ReadText(logFile);
        return run;
    }
};

// Starts build/bin/kestrel with args.
inline ClientProcess StartKestrel(const std::vector<std::string>& args, const fs::path& logFile) {
    const std::string program = BinaryDir() + "/bin/kestrel";
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    fs::create_directories(logFile.parent_path());
    const auto start = std::chrono::steady_clock::now();
    kestrel::test::ChildProcess process(argv, {.out = kestrel::test::Output::File,
                                               .err = kestrel::test::Output::SameAsOut,
                                               .outFile = logFile.string()});
    std::string error = process.Error();
    return ClientProcess{std::move(process), logFile, start, std::move(error)};
}

// Runs build/bin/kestrel with args to its end; kills it after limitSeconds.
inline ClientRun RunKestrel(const std::vector<std::string>& args, const fs::path& logFile,
                            double limitSeconds = 120) {
    return StartKestrel(args, logFile).Wait(limitSeconds);
}

// Occurrences of needle in text.
inline int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        patches = std::make_unique<patchd::PatchServer>(
            patchd::PatchServerOptions{.root = BinaryDir() + "/content/patches"});
        patches->Start();
        game = std::make_unique<gamed::GameServer>(gamed::GameServerOptions{});
        game->Start();
    }
    void TearDown() override {
        game->Stop();
        patches->Stop();
        if (HasFailure())
            dir.Keep();
    }

    std::string PatchHost() const { return "127.0.0.1:" + std::to_string(patches->Port()); }
    std::string GameHost() const { return "127.0.0.1:" + std::to_string(game->Port()); }

    // The settings file run.sh writes, pointing at this fixture's servers.
    fs::path Settings(const std::string& patchHost, const std::string& gameHost,
                      const std::string& name = "settings.json") {
        const fs::path path = dir / name;
        WriteText(path, "{\"connectType\": \"Develop\", \"testHost1\": \"" + patchHost +
                            "\", \"gameServerHost\": \"" + gameHost + "\", \"appVersion\": \"1.0.0\"}\n");
        return path;
    }

    ClientRun Run(const fs::path& settings, const std::string& quitOnLog, const std::string& screenshot = {},
                  int frames = 3000, const std::string& logName = "client.log") {
        return RunKestrel(Args(settings, quitOnLog, screenshot, frames), dir / logName);
    }

    std::vector<std::string> Args(const fs::path& settings, const std::string& quitOnLog,
                                  const std::string& screenshot, int frames) {
        std::vector<std::string> args = {"--settings",
                                         settings.string(),
                                         "--data",
                                         (dir / "data").string(),
                                         "--headless",
                                         "--frames",
                                         std::to_string(frames),
                                         "--fps",
                                         "120"};
        if (!quitOnLog.empty())
            args.insert(args.end(), {"--quit-on-log", quitOnLog});
        if (!screenshot.empty())
            args.insert(args.end(), {"--screenshot", screenshot});
        return args;
    }

    // Archive transfers (HEAD or GET of /files/...) the patch server saw.
    int ArchiveRequests() const {
        int n = 0;
        for (const auto& r : patches->Requests())
            if (r.target.find("/files/") != std::string::npos)
                ++n;
        return n;
    }

    // Named for the test, so the folder a failure keeps is easy to find.
    kestrel::test::TempDir dir{std::string("kestrel-e2e-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<patchd::PatchServer> patches;
    std::unique_ptr<gamed::GameServer> game;
};

} // namespace kestrel::e2e
