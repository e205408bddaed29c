// PatchServer: the patch server for development and tests. It serves a directory of
// patch archives (each carrying its "version.json"):
//
//   GET  <prefix>/patches?version=1.0.4&apkver=1.0.0  -> {"code":0,"desc":"","data":[...]}
//        every archive newer than the version, oldest first, each with the delta
//        from the version beside it when there is one (PatchReleases.h)
//   HEAD /files/<name>                                 -> Content-Length
//   GET  /files/<name>   (Range: bytes=N-)             -> 206 with Content-Range, or 200
//        (any file of the directory: an archive's signature "<name>.sig" beside it too)
//   POST <prefix>/patches  (JSON body)                 -> stored as one JSON line
//
// Nothing outside the root is served: a name whose file (symlinks resolved) lies outside
// it answers 404 and is logged. A report over maxReportBytes answers 413; once the stored
// reports reach maxReportsBytes, further ones answer 507 and are logged.
//
// Faults can be switched on at any time: stall or drop the connection after N body
// bytes, ignore Range, limit the rate, or answer the patch list with an error code.
//
//   PatchServer server({.root = dir});
//   server.Start();                       // port 0 picks a free port
//   server.SetFaults({.dropAfter = 4096, .times = 1});
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::patchd {

struct PatchServerOptions {
    std::string root;                    // directory of the patch archives (*.zip)
    std::string address = "127.0.0.1";   // listening address
    uint16_t port = 0;                   // 0: any free port
    std::string reportsFile;             // JSON lines of the reports; empty: memory only
    std::string publicUrl;               // base of the archive addresses; empty: http://address:port
    uint64_t maxReportBytes = 64 * 1024; // one report's body
    uint64_t maxReportsBytes = 64ull * 1024 * 1024; // the reports file (or memory) in all
    std::function<void(const std::string&)> log;    // refusals; empty: standard error
};

struct PatchFaults {
    uint64_t stallAfter = 0; // stop sending an archive body after this many bytes (0: off)
    uint64_t dropAfter = 0;  // close the connection after this many body bytes (0: off)
    bool ignoreRange = false;
    uint64_t rateLimit = 0; // archive bytes per second (0: unlimited)
    int times = -1;         // archive GETs the stall/drop/rate faults apply to (-1: all)
    int code = 0;           // non-zero: the patch list answers this code with desc
    std::string desc;
    std::string listBody;         // non-empty: the patch list answers exactly this text
    bool noContentLength = false; // HEAD answers without Content-Length
    // Requests whose "<method> <target>" contains this text are read and never answered
    // (the connection stays open), the first silentTimes of them (-1: all).
    std::string silentOn;
    int silentTimes = -1;
    // Requests whose "<method> <target>" contains this text are answered 503.
    std::string unavailableOn;
};

struct PatchServerRequest {
    std::string method, target, range;
};

class PatchServer {
public:
    explicit PatchServer(PatchServerOptions options);
    ~PatchServer();
    PatchServer(const PatchServer&) = delete;
    PatchServer& operator=(const PatchServer&) = delete;

    void Start();
    void Stop();
    uint16_t Port() const { return m_port; }
    std::string BaseUrl() const;

    void SetFaults(PatchFaults faults);
    std::vector<std::string> Reports() const;
    std::vector<PatchServerRequest> Requests() const;
    void ClearRequests();

    // The patch list reply for a client version, as the server would send it.
    std::string PatchListJson(const std::string& version) const;

    struct Connection;

private:
    void AcceptLoop();
    void Serve(std::shared_ptr<Connection> connection);
    // Answers HEAD or GET of an archive; false when the connection must end.
    bool ServeFile(Connection& c, unsigned httpVersion, bool head, bool keepAlive, const std::string& file,
                   const std::string& range);

    void Log(const std::string& line) const;
    // Stores one report line unless the stored reports would pass their cap.
    bool StoreReport(const std::string& line);

    PatchServerOptions m_options;
    uint16_t m_port = 0;
    int m_listenFd = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    PatchFaults m_faults;
    std::vector<std::string> m_reports;
    uint64_t m_reportBytes = 0; // of m_reports, when there is no reports file
    std::vector<PatchServerRequest> m_requests;
    std::vector<std::shared_ptr<Connection>> m_connections;
};

} // namespace kestrel::patchd
