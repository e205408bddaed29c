// Shared fixtures of the table-tool tests: a temporary work folder, whole-file helpers
// and running a real program with an argument vector and redirected standard streams.
#pragma once

#include "engine/core/Log.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tools/EditorMain.h"
#include "tools/TxtMain.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tooltest {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Runs argv[0] found on PATH; stdin/stdout from/to the given files when not empty.
// Returns the exit status, -1 when it could not be started.
inline int run(const std::vector<std::string>& argv, const std::string& in = {},
               const std::string& out = {}) {
    return kestrel::test::RunProgram(
        argv, {.in = in,
               .out = out.empty() ? kestrel::test::Output::Inherit : kestrel::test::Output::File,
               .outFile = out});
}

// A fresh work folder per test; the template list and the work folder point at it.
class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        work = root / "work";
        CoolFramework::EditorMain::WORKURL = work.string();
        CoolFramework::TxtMain::TEMPJSONLIST.clear();
        engine::Log::SetStderrEnabled(false);
        log = engine::LogCapture::Install();
    }
    void TearDown() override {
        log->Uninstall();
        CoolFramework::TxtMain::TEMPJSONLIST.clear();
        // Leaves readComplete true again for the next test.
        CoolFramework::EditorMain::WORKURL = (root / "none").string();
        CoolFramework::TxtMain::readFile();
    }

    std::string errors() const {
        std::string all;
        for (const auto& text : log->Texts(engine::LogLevel::Error))
            all += text + "\n";
        return all;
    }

    kestrel::test::TempDir root{"kestrel-tools"};
    std::filesystem::path work;
    std::shared_ptr<engine::LogCapture> log;
};

} // namespace tooltest
