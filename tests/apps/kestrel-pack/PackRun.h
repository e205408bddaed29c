// What the kestrel-pack suites share: files written and read whole, and the program run
// through the shell with its output kept.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace packtest {

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// kestrel-pack with args (one shell word list); its exit code, standard output in out and
// standard error in err, both passing through files of dir.
inline int RunPack(const std::string& args, const std::filesystem::path& dir, std::string& out,
                   std::string& err) {
    const std::string command = std::string(KESTREL_PACK_BIN) + " " + args + " >" +
                                (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    out = ReadFile(dir / "out.txt");
    err = ReadFile(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace packtest
