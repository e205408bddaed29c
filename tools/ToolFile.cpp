#include "tools/ToolFile.h"

#include "tools/TableDataError.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace CoolFramework {

std::string ToolFile::ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw TableDataError(fmt::format("{}: cannot be read ({})", path, std::strerror(errno)));
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad())
        throw TableDataError(fmt::format("{}: read failed", path));
    return std::move(out).str();
}

void ToolFile::WriteReplacing(const std::string& path, std::string_view text) {
    const std::string tmp = fmt::format("{}.{}.tmp", path, ::getpid());
    std::FILE* out = std::fopen(tmp.c_str(), "wb");
    if (!out)
        throw TableDataError(fmt::format("{}: cannot be written ({})", path, std::strerror(errno)));
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    const bool flushed = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
    const int savedErrno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !flushed || !closed) {
        std::remove(tmp.c_str());
        throw TableDataError(fmt::format("{}: cannot be written ({})", path, std::strerror(savedErrno)));
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        throw TableDataError(fmt::format("{}: cannot be replaced ({})", path, ec.message()));
    }
}

} // namespace CoolFramework
