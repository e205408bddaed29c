// WebRequest: one HTTP(S) GET, HEAD or POST, a file:// address or local path, or an
// entry of a zip-packed application package ("jar:file://<package>!/assets/<entry>").
// Transfers run on one network thread driving a curl multi handle; progress and
// completion reach the main thread at its next frame (through Engine::Post), so
// everything read here is main-thread state. Frame-stepped tasks wait with
//
//   auto req = engine::WebRequest::Get(url);
//   req->SetRequestHeader("Range", "bytes=5000-");
//   req->Send();
//   co_await engine::WaitFor(req);
//   if (req->Result() != engine::WebRequestResult::Success) engine::Log::Error(req->Error());
//
// A request must not outlive the engine it was sent under; destroying it aborts it.
#pragma once

#include "engine/core/AsyncOperation.h"
#include "engine/net/DownloadHandler.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

const char* WebRequestResultName(WebRequestResult result);

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
public:
    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Head(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);

    WebRequest(std::string method, std::string url);
    ~WebRequest() override;

    const std::string& Method() const { return m_method; }
    const std::string& Url() const { return m_url; }

    // Before Send.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Whole-transfer limit in seconds of real time (0: none).
    void SetTimeout(int seconds) { m_timeoutSeconds = seconds; }
    int Timeout() const { return m_timeoutSeconds; }
    // Seconds of real time the connection to the server may take (0: curl's default).
    void SetConnectTimeout(int seconds) { m_connectTimeoutSeconds = seconds; }
    void SetUploadData(std::string body) { m_upload = std::move(body); }
    void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) { m_handler = std::move(handler); }
    DownloadHandler* GetDownloadHandler() const { return m_handler.get(); }
    // Once a partial (206) answer has delivered `bytes`, ReachedPartialLimit() turns
    // true; the transfer goes on for up to `slack` more bytes, then pauses and takes no
    // more, so the caller can continue with a new range request. A full (200) answer is
    // never paused: there is no range to continue from. (RangedDownload chains such
    // requests on the network thread.)
    void SetPartialReceiveLimit(uint64_t bytes, uint64_t slack = 0) {
        m_partialLimit = bytes;
        m_partialSlack = slack;
    }

    // Starts the transfer; returns this request. Needs a running engine.
    std::shared_ptr<WebRequest> Send();
    // Ends the transfer at once: no byte reaches the handler after this returns.
    void Abort();
    bool IsSent() const { return m_sent; }
    // Requests sent from the main thread and not yet finished, aborted or destroyed, and
    // ranged downloads (RangedDownload) still running.
    // Tests that drive a manual clock hold it still while a transfer is on the wire.
    static int InFlight();

    // Main-thread view, updated once per frame while the transfer runs.
    uint64_t DownloadedBytes() const { return m_downloaded; }
    // Fraction of the expected body, or -1 while the length is unknown.
    float DownloadProgress() const;
    bool ReachedPartialLimit() const { return m_limitReached; }

    // After completion.
    WebRequestResult Result() const { return m_result; }
    long ResponseCode() const { return m_responseCode; }
    // Ended by the connect or whole-transfer limit.
    bool TimedOut() const;
    // Names are matched without regard to case.
    std::optional<std::string> GetResponseHeader(const std::string& name) const;
    const std::map<std::string, std::string>& ResponseHeaders() const { return m_responseHeaders; }
    // Body of the default buffer handler (or of a buffer-like handler).
    const std::vector<uint8_t>& Data() const;
    std::string Text() const;

    // Blocking transfer on the calling thread (no engine needed); buffer body only.
    void Perform();

    struct Shared; // state shared with the network thread

private:
    friend class WebRequestThread;
    void OnProgress(uint64_t downloaded, uint64_t expected, bool limitReached);
    void OnFinished(WebRequestResult result, long code, std::map<std::string, std::string> headers,
                    std::string error);

    std::string m_method, m_url;
    std::vector<std::pair<std::string, std::string>> m_requestHeaders;
    int m_timeoutSeconds = 0;
    int m_connectTimeoutSeconds = 0;
    std::optional<std::string> m_upload;
    std::shared_ptr<DownloadHandler> m_handler;
    uint64_t m_partialLimit = 0;
    uint64_t m_partialSlack = 0;

    bool m_sent = false;
    uint64_t m_downloaded = 0;
    uint64_t m_expected = 0;
    bool m_limitReached = false;
    WebRequestResult m_result = WebRequestResult::InProgress;
    long m_responseCode = 0;
    std::map<std::string, std::string> m_responseHeaders;
    std::shared_ptr<Shared> m_shared;
    bool m_inFlight = false;
    void Settle();
    void Arm(Engine* engine);
};

} // namespace engine
