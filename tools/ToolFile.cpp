/*
 * Reads a file whole into a string, and replaces a file by filling a temporary and renaming it
 * over the target. Until that rename the target is not touched, so each failure before it only has
 * the temporary to remove.
 */
#include "tools/ToolFile.h"

#include "tools/TableDataError.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace CoolFramework {

std::string ToolFile::ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw TableDataError(fmt::format("{}: cannot be read ({})", path, std::strerror(errno)),
                             fmt::format("{}：无法读取（{}）", path, std::strerror(errno)));
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad())
        throw TableDataError(fmt::format("{}: read failed", path), fmt::format("{}：读取失败", path));
    return std::move(out).str();
}

void ToolFile::WriteReplacing(const std::string& path, std::string_view text) {
    // A temporary of an unpredictable name, created for this write alone beside the
    // target, then renamed over it.
    std::string tmp = path + ".XXXXXX";
    // mkstemp overwrites the six X characters in tmp with the name it chose, so tmp is the real
    // path from here on.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        throw TableDataError(fmt::format("{}: cannot be written ({})", path, std::strerror(errno)),
                             fmt::format("{}：无法写入（{}）", path, std::strerror(errno)));
    ::fchmod(fd, 0644);
    bool written = true;
    // write may accept only part: if 4 of 10 bytes go out, the next pass offers the remaining 6. A
    // call interrupted by a signal is repeated, and an empty text skips the loop.
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so that a crash does not leave the target's name on
    // contents that never reached the disk.
    written = written && ::fsync(fd) == 0;
    // Saved because close may overwrite errno.
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(tmp.c_str());
        const char* why = std::strerror(written ? errno : savedErrno);
        throw TableDataError(fmt::format("{}: cannot be written ({})", path, why),
                             fmt::format("{}：无法写入（{}）", path, why));
    }
    std::error_code ec;
    // The error_code form does not throw, which leaves room to remove the temporary and report a
    // TableDataError.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        ::unlink(tmp.c_str());
        throw TableDataError(fmt::format("{}: cannot be replaced ({})", path, ec.message()),
                             fmt::format("{}：无法替换（{}）", path, ec.message()));
    }
}

} // namespace CoolFramework
