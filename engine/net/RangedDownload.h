// RangedDownload: one file fetched into place over HTTP in ranged requests that the
// network thread chains by itself. Each request is a HEAD of the address (its
// Content-Length is the whole size) and then, unless the file on storage already has
// that many bytes, a GET with "Range: bytes=<the file's length on storage>-" whose body
// is appended to the file as DownloadHandlerFile does (a 206 at its offset, a 200
// from zero, an error page never).
//
// A partial answer is cut once it has brought `cut` bytes. The next request's HEAD goes
// out `lead` bytes before that, while the body flows on; the GET ends at the cut itself
// when that HEAD has answered by then, else as soon as it answers or at most `slack`
// bytes past the cut, and the next GET follows the answer on the HEAD's connection, all
// on the network thread. A full (200) answer is never cut, nor one that ends within the
// slack. The chain stops at the first GET that ends by itself (well or
// not), a HEAD that fails or has no usable Content-Length, a file that cannot be
// opened, or a file found complete.
//
// The main thread reads the requests and the bytes as they go, at any frame, and the
// end once IsDone():
//
//   auto d = engine::RangedDownload::Start(url, path, {.cut = 10'240'000, .slack = 2'048'000,
//                                                      .lead = 2'048'000});
//   while (!d->IsDone()) {
//       const auto seen = d->Observe();
//       if (seen.requests > 0) show(seen.latest, seen.bytes);
//       co_await engine::NextFrame();
//   }
//   if (d->Stop() == engine::RangedDownload::StopReason::GetEnded && d->Result() == Success) ...
//
// A download must not outlive the engine it was started under; destroying it aborts it.
#pragma once

#include "engine/core/AsyncOperation.h"
#include "engine/net/WebRequest.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class RangedDownload : public AsyncOperation, public std::enable_shared_from_this<RangedDownload> {
public:
    struct Options {
        uint64_t cut = 0;       // bytes after which a partial answer is cut (0: never)
        uint64_t slack = 0;     // bytes it may take past the cut while the next HEAD is out
        uint64_t lead = 0;      // bytes before the cut at which that HEAD goes out
        int connectTimeout = 0; // seconds each request's connection may take (0: curl's default)
    };
    // One request of the chain, known once its HEAD answered with a length.
    struct Request {
        uint64_t total = 0; // the HEAD's Content-Length
        uint64_t have = 0;  // the file's length when the GET was made
        bool sent = false;  // a GET went out (have < total)
    };
    enum class StopReason {
        Running,
        HeadFailed, // Error(): the HEAD's error
        NoLength,   // the HEAD answered without a usable Content-Length
        FileError,  // Error(): why the file cannot be opened
        Complete,   // the file already had the whole size: no GET
        GetEnded,   // Result(), ResponseCode(), Error(): how the last GET ended
        Aborted,
    };

    // Needs a running engine; the first HEAD goes out at once.
    static std::shared_ptr<RangedDownload> Start(std::string url, std::string path, Options options);

    RangedDownload(std::string url, std::string path, Options options);
    ~RangedDownload() override;

    const std::string& Url() const { return m_url; }
    const std::string& Path() const { return m_path; }

    // Where the chain is, read in one piece.
    struct Observation {
        size_t requests = 0;   // requests whose HEAD answered with a length
        Request latest;        // the last of them
        uint64_t bytes = 0;    // body bytes of the latest request's GET
        uint64_t allBytes = 0; // body bytes of every GET of the chain
        int cuts = 0;          // requests cut so far
    };

    // Main thread, at any time.
    Observation Observe() const;
    Request RequestAt(size_t index) const;
    uint64_t DownloadedBytes() const { return Observe().bytes; }

    // Ends the chain at once: no byte reaches the file after this returns.
    void Abort();

    // Once done.
    StopReason Stop() const { return m_stop; }
    WebRequestResult Result() const { return m_result; }
    long ResponseCode() const { return m_responseCode; }

    struct Chain; // the state the network thread drives

private:
    void OnChainEnd();

    std::string m_url, m_path;
    Options m_options;
    std::shared_ptr<Chain> m_chain;
    bool m_inFlight = false;
    StopReason m_stop = StopReason::Running;
    WebRequestResult m_result = WebRequestResult::InProgress;
    long m_responseCode = 0;
};

} // namespace engine
