#include "engine/net/DownloadHandler.h"

#include "engine/core/ImageDecode.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

const std::vector<uint8_t>& DownloadHandler::Data() const {
    return m_data;
}

bool DownloadHandlerBuffer::Begin(long, uint64_t, std::string&) {
    m_data.clear();
    return true;
}

bool DownloadHandlerBuffer::Receive(const char* data, size_t size, std::string& error) {
    if (size > m_maxBytes - m_data.size()) {
        m_overflowed = true;
        error = "the answer is longer than " + std::to_string(m_maxBytes) + " bytes";
        return false;
    }
    m_data.insert(m_data.end(), data, data + size);
    return true;
}

DownloadHandlerFile::DownloadHandlerFile(std::string path, bool append)
    : m_path(std::move(path)), m_append(append) {}

DownloadHandlerFile::~DownloadHandlerFile() {
    End(false);
}

namespace {

bool WriteAll(int fd, const char* data, size_t size, std::string& error, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = fmt::format("cannot write {}: {}", path, std::strerror(errno));
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool DownloadHandlerFile::Begin(long status, uint64_t rangeStart, std::string& error) {
    m_written = 0;
    m_batch.clear();
    m_writeError.clear();
    // Error pages and anything but a body we asked for never touch the file.
    const bool partial = status == 206;
    const bool whole = status >= 200 && status < 300 && !partial;
    if (!partial && !whole)
        return true;
    if (partial && !m_append) {
        error = fmt::format("unexpected partial answer for {}", m_path);
        return false;
    }
    if (!m_append) {
        // Replace only when the body is complete: write beside the file, rename at the end.
        m_writePath = m_path + ".part";
        m_fd = ::open(m_writePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } else {
        m_writePath = m_path;
        m_fd = ::open(m_writePath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    }
    if (m_fd < 0) {
        error = fmt::format("cannot open {}: {}", m_writePath, std::strerror(errno));
        return false;
    }
    if (!m_append)
        return true;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        error = fmt::format("cannot stat {}: {}", m_path, std::strerror(errno));
        return false;
    }
    const uint64_t have = static_cast<uint64_t>(st.st_size);
    // A full answer to a ranged request: the server ignored the range, start over.
    const uint64_t offset = partial ? rangeStart : 0;
    if (offset > have) {
        error = fmt::format("answer for {} starts at byte {} but the file has only {}", m_path, offset, have);
        return false;
    }
    if (offset < have && ::ftruncate(m_fd, static_cast<off_t>(offset)) != 0) {
        error = fmt::format("cannot truncate {}: {}", m_path, std::strerror(errno));
        return false;
    }
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        error = fmt::format("cannot seek {}: {}", m_path, std::strerror(errno));
        return false;
    }
    return true;
}

// Bodies come in pieces of 16 KiB; one write per piece costs more than the copy.
constexpr size_t kWriteBatch = 256 * 1024;

bool DownloadHandlerFile::Receive(const char* data, size_t size, std::string& error) {
    if (m_fd < 0)
        return true; // discarded body of an error answer
    m_written += size;
    if (m_batch.empty() && size >= kWriteBatch && m_writeError.empty())
        return WriteAll(m_fd, data, size, error, m_writePath);
    if (m_batch.capacity() < kWriteBatch)
        m_batch.reserve(kWriteBatch);
    m_batch.insert(m_batch.end(), data, data + size);
    return m_batch.size() < kWriteBatch || Flush(error);
}

bool DownloadHandlerFile::Flush(std::string& error) {
    if (!m_writeError.empty()) {
        error = m_writeError; // a lost batch fails every later flush too
        return false;
    }
    if (m_fd < 0 || m_batch.empty())
        return true;
    const bool ok = WriteAll(m_fd, m_batch.data(), m_batch.size(), m_writeError, m_writePath);
    m_batch.clear();
    if (!ok)
        error = m_writeError;
    return ok;
}

void DownloadHandlerFile::End(bool success) {
    if (m_fd < 0)
        return;
    std::string ignored; // a failed last write already failed the transfer's Flush
    if (success)
        Flush(ignored);
    m_batch.clear();
    ::close(m_fd);
    m_fd = -1;
    if (m_append || m_writePath.empty())
        return;
    if (success)
        std::rename(m_writePath.c_str(), m_path.c_str());
    else
        std::remove(m_writePath.c_str());
    m_writePath.clear();
}

void DownloadHandlerTexture::End(bool success) {
    m_pixels.clear();
    m_width = m_height = 0;
    m_error.clear();
    if (!success || m_data.empty())
        return;
    image::Decoded img = image::Decode(m_data, m_pixelBudget);
    if (!img.error.empty()) {
        m_error = std::move(img.error);
        return;
    }
    // Rows arrive top first; textures keep the bottom row first.
    const size_t stride = static_cast<size_t>(img.width) * 4;
    for (size_t top = 0, bottom = img.height; top + 1 < bottom; ++top, --bottom)
        std::swap_ranges(img.rgba.begin() + top * stride, img.rgba.begin() + (top + 1) * stride,
                         img.rgba.begin() + (bottom - 1) * stride);
    m_pixels = std::move(img.rgba);
    m_width = img.width;
    m_height = img.height;
}

} // namespace engine
