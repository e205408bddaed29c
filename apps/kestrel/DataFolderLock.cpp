/*
 * Holds a folder by an exclusive flock on a file in it, owned through the descriptor: closing that
 * ends the lock. The file's text is only a pid for messages. Acquire may fill problem and still
 * return a lock, so callers must test the result, not the text.
 */
#include "apps/kestrel/DataFolderLock.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

std::optional<DataFolderLock> DataFolderLock::Acquire(const std::string& folder, std::string& problem) {
    const std::string path = folder + "/" + FileName;
    // Close-on-exec: a program the client starts must not keep the folder locked after it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = fmt::format("kestrel: cannot lock the data folder {}: {}", folder, std::strerror(errno));
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since pread and close can overwrite errno.
        const int error = errno;
        std::string holder;
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        if (error != EWOULDBLOCK) {
            problem =
                fmt::format("kestrel: cannot lock the data folder {}: {}", folder, std::strerror(error));
            return std::nullopt;
        }
        const std::string pid = n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
        // "4127" is reported as a pid; an empty file, as before the holder has written its own,
        // names nobody.
        const bool known = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
        problem = fmt::format("kestrel: another client{} is using the data folder {}; stopping",
                              known ? " (pid " + pid + ")" : std::string(), folder);
        return std::nullopt;
    }
    // Who holds it, for the message a second start prints; the lock itself is the flock.
    const std::string pid = std::to_string(::getpid());
    // Emptied first, or 812 written over 40517 would read 81217. A failure here still keeps the
    // lock.
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        problem = fmt::format("kestrel: cannot note the holder in {}: {}", path, std::strerror(errno));
    return DataFolderLock(fd);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : m_fd(other.m_fd) {
    // Acquire's temporary is moved into the optional and then destroyed; still owning the
    // descriptor, it would close it and drop the lock.
    other.m_fd = -1;
}

DataFolderLock::~DataFolderLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}
