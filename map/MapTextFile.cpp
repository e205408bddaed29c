/*
 * Reads and replaces whole files through POSIX calls, turning errno into exceptions. New content
 * is written and flushed under a temporary name, then renamed over the target, so the old content
 * stays until that last step.
 */
#include "map/MapTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Map {
namespace {

[[noreturn]] void ThrowErrno(const char* what, const std::string& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Writes all of value to fd; false with errno set on failure.
bool WriteAll(int fd, std::string_view value) {
    while (!value.empty()) {
        // A call may take only part of the text: 60 of 100 bytes leaves 40 for the next round.
        const ssize_t written = ::write(fd, value.data(), value.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        value.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

std::string MapTextFile::Read(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowErrno("cannot open map file", path, errno);
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved first because close can change errno.
            const int error = errno;
            ::close(fd);
            ThrowErrno("cannot read map file", path, error);
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return text;
}

void MapTextFile::Write(std::string_view value, const std::string& path) {
    // mkstemp fills in the six X in place, so temp then holds the real name. Lying beside the
    // target keeps both on one file system, which rename needs.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        ThrowErrno("cannot create map file", path, errno);
    ::fchmod(fd, 0644);
    const bool written = WriteAll(fd, value) && ::fsync(fd) == 0;
    const int writeError = errno;
    // close runs whatever happened before; rename is reached only after a complete write and a
    // successful close.
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
        // After a failed write, close may have changed errno, so the value saved before it is
        // used.
        const int error = written ? errno : writeError;
        ::unlink(temp.c_str());
        ThrowErrno("cannot write map file", path, error);
    }
}

} // namespace Map
