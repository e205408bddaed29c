#include "engine/net/DownloadHandler.h"

#include "engine/core/ImageCheck.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// Textures are downloaded as PNG or JPEG. The other formats stb knows decode pictures of
// millions of pixels from a few bytes of header (a 62-byte TGA took over ten seconds).
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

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
    if (!success || m_data.empty() || !ImageStructureError(m_data).empty())
        return;
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load_thread(1);
    unsigned char* pixels =
        stbi_load_from_memory(m_data.data(), static_cast<int>(m_data.size()), &w, &h, &channels, 4);
    if (!pixels)
        return;
    m_pixels.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    m_width = w;
    m_height = h;
    stbi_image_free(pixels);
}

} // namespace engine
