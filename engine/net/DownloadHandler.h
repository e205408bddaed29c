// Download handlers: where a web request's body goes. A handler is filled on the
// network thread while the request runs and read on the main thread once it is done.
//
//   auto req = engine::WebRequest::Get(url);
//   req->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(path, true));
//
// DownloadHandlerBuffer keeps the body in memory; DownloadHandlerFile streams it into a
// file (replacing it, or appending to it for ranged resumes); DownloadHandlerTexture
// keeps the bytes and decodes them as an image when the request completes.
#pragma once

#include "engine/core/ImageDecode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;

    // Network thread. status: the HTTP status of the answer (200 for local files),
    // rangeStart: the first byte offset the answer carries (Content-Range of a 206, 0
    // otherwise). Returns false with error set when the body cannot be taken.
    virtual bool Begin(long status, uint64_t rangeStart, std::string& error) = 0;
    virtual bool Receive(const char* data, size_t size, std::string& error) = 0;
    // Network thread: puts what Receive took where it goes (a handler may hold some of it
    // back); false with error set when it cannot.
    virtual bool Flush(std::string&) { return true; }
    // Network thread, after the last byte, a failure or a stop; closes. A stopped
    // transfer's handler is ended with false without a Flush: what it held back is dropped.
    virtual void End(bool success) = 0;

    // Main thread, once the request is done.
    virtual const std::vector<uint8_t>& Data() const;

protected:
    std::vector<uint8_t> m_data;
};

class DownloadHandlerBuffer : public DownloadHandler {
public:
    DownloadHandlerBuffer() = default;
    // A body longer than maxBytes fails the transfer once that many bytes are in.
    explicit DownloadHandlerBuffer(size_t maxBytes) : m_maxBytes(maxBytes) {}
    bool Begin(long status, uint64_t rangeStart, std::string& error) override;
    bool Receive(const char* data, size_t size, std::string& error) override;
    void End(bool) override {}
    // Main thread, once the request is done: the body went past maxBytes.
    bool Overflowed() const { return m_overflowed; }

private:
    size_t m_maxBytes = SIZE_MAX;
    bool m_overflowed = false;
};

// Streams the body into path. With append, an existing file is continued:
// a 206 answer is written at its Content-Range offset (the file is cut back to it
// when it is longer, a gap is refused), a 200 answer restarts the file from zero
// (the server ignored the range), and any other answer leaves the file untouched.
// Without append the file is replaced only by a successful answer. Writes go out in
// batches of up to 256 KiB.
class DownloadHandlerFile : public DownloadHandler {
public:
    DownloadHandlerFile(std::string path, bool append);
    ~DownloadHandlerFile() override;
    bool Begin(long status, uint64_t rangeStart, std::string& error) override;
    bool Receive(const char* data, size_t size, std::string& error) override;
    bool Flush(std::string& error) override;
    void End(bool success) override;
    const std::string& Path() const { return m_path; }
    bool Append() const { return m_append; }
    // Bytes written by this request.
    uint64_t Written() const { return m_written; }

private:
    std::string m_path;
    std::string m_writePath; // m_path, or a temporary beside it when replacing
    bool m_append;
    int m_fd = -1;
    uint64_t m_written = 0;
    std::vector<char> m_batch; // taken, not yet written
    std::string m_writeError;  // why a batch could not be written
};

class DownloadHandlerTexture : public DownloadHandlerBuffer {
public:
    // pixelBudget: the most pixels a downloaded picture may declare.
    explicit DownloadHandlerTexture(int64_t pixelBudget = image::kDefaultPixelBudget)
        : m_pixelBudget(pixelBudget) {}
    void End(bool success) override;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // RGBA8 rows, bottom row first as textures expect; empty when decoding failed.
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    // Why the received bytes are not a picture ("PNG: IDAT stream error"); empty when
    // they decoded or nothing was received.
    const std::string& Error() const { return m_error; }

private:
    int64_t m_pixelBudget;
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_pixels;
    std::string m_error;
};

} // namespace engine
