#include "engine/net/RangedDownload.h"

#include "engine/core/Engine.h"
#include "engine/net/NetworkThread.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace engine {

namespace {

std::optional<uint64_t> ParseLength(const std::map<std::string, std::string>& headers) {
    const auto it = headers.find("content-length");
    if (it == headers.end() || it->second.empty())
        return std::nullopt;
    const std::string& text = it->second;
    uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The file's length on storage, creating it when missing; nullopt with error set when
// it cannot be opened.
std::optional<uint64_t> FileLength(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("cannot create {}: {}", path, std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error = fmt::format("cannot stat {}: {}", path, std::strerror(errno));
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

} // namespace

// While the next HEAD is out, the GET gives the network thread back after this many
// bytes, so the HEAD's few steps come between its chunks.
constexpr uint64_t kYieldBytes = 256 * 1024;

// Everything below runs on the network thread except Start (called by the owner before
// anything else) and what takes `mutex` on behalf of the main thread. Transfers are
// started and stopped only with `mutex` released: a transfer calls in here under its
// own lock.
struct RangedDownload::Chain : std::enable_shared_from_this<Chain> {
    std::string url, path;
    Options options;
    Engine* engine = nullptr;
    std::weak_ptr<RangedDownload> owner;

    mutable std::mutex mutex;
    bool aborted = false;
    std::vector<Request> requests;
    std::atomic<uint64_t> requestBytes{0}; // the latest GET's (set without the lock)
    uint64_t earlierBytes = 0;             // the GETs before it
    int cuts = 0;
    StopReason stop = StopReason::Running;
    WebRequestResult result = WebRequestResult::InProgress;
    long status = 0;
    std::string error;
    std::shared_ptr<detail::Transfer> head, get; // on the wire

    // Network thread only: the answer of the HEAD sent for the running GET's cut, kept
    // until the GET reaches the cut.
    std::optional<detail::TransferEnd> nextHead;
    std::atomic<bool> nextHeadAnswered{false}; // read by the GET per chunk
    std::atomic<bool> nextHeadOut{false};      // the GET yields to it
    bool cutQueued = false;
    bool cutPending = false; // a GET was cut and the next request has not started

    std::weak_ptr<Chain> Weak() { return weak_from_this(); }

    void SendHead() {
        detail::TransferSpec spec{.method = "HEAD", .url = url, .connectTimeout = options.connectTimeout};
        spec.onEnd = [weak = Weak()](detail::TransferEnd end) {
            if (auto self = weak.lock())
                self->OnHeadEnd(std::move(end));
        };
        Send(head, std::move(spec));
    }

    // Puts the transfer in its slot, then sends it: sent first, it could end (and clear
    // the slot) before it is there. Nothing goes out once the chain was aborted.
    void Send(std::shared_ptr<detail::Transfer>& slot, detail::TransferSpec spec) {
        auto transfer = detail::MakeTransfer(std::move(spec));
        {
            std::lock_guard lock(mutex);
            if (aborted)
                return;
            slot = transfer;
        }
        detail::SendTransfer(transfer);
    }

    // Under the GET's lock, `lead` bytes before the cut of an answer that will reach it:
    // the next HEAD goes out now and answers while the body still flows.
    void OnLimit() {
        {
            std::lock_guard lock(mutex);
            if (aborted || head)
                return;
        }
        nextHeadOut = true;
        SendHead();
    }

    // Under the GET's lock: it paused, at the cut with the next HEAD answered, or at the
    // end of the slack without that answer. Either way it ends there rather than wait
    // paused on its connection; the chain goes on once the HEAD has answered.
    void OnPause() {
        if (cutQueued)
            return;
        cutQueued = true;
        detail::RunOnNetworkThread([weak = Weak()] {
            if (auto self = weak.lock())
                self->Cut();
        });
    }

    void OnHeadEnd(detail::TransferEnd end) {
        bool running;
        {
            std::lock_guard lock(mutex);
            if (aborted)
                return;
            head.reset();
            running = get != nullptr;
        }
        nextHeadOut = false;
        if (!running)
            return Continue(std::move(end));
        nextHead = std::move(end);
        nextHeadAnswered = true;
        // Past the cut (in the slack, or paused at its end) the GET ends now; before it,
        // it pauses at the cut and OnPause brings it here.
        if (requestBytes >= options.cut && !cutQueued) {
            cutQueued = true;
            Cut();
        }
    }

    // Ends the running GET at a cut (what it wrote stays; the next range starts after
    // it) and goes on with the HEAD answered for it, or, once it answers, in OnHeadEnd.
    void Cut() {
        std::shared_ptr<detail::Transfer> previous;
        {
            std::lock_guard lock(mutex);
            if (aborted || !get)
                return;
            previous = std::move(get);
        }
        detail::StopTransfer(previous, true);
        {
            std::lock_guard lock(mutex);
            ++cuts;
        }
        cutPending = true; // its bytes stay the latest request's until the next one starts
        if (!nextHead)
            return;
        detail::TransferEnd end = std::move(*nextHead);
        nextHead.reset();
        Continue(std::move(end));
    }

    // After a HEAD (and the GET before it, if any): the chain's next step.
    void Continue(detail::TransferEnd end) {
        if (end.result != WebRequestResult::Success)
            return End(StopReason::HeadFailed, end.result, end.status, std::move(end.error));
        const auto total = ParseLength(end.headers);
        if (!total)
            return End(StopReason::NoLength, end.result, end.status, {});
        std::string fileError;
        const auto have = FileLength(path, fileError);
        if (!have)
            return End(StopReason::FileError, WebRequestResult::DataProcessingError, 0, std::move(fileError));
        const Request request{.total = *total, .have = *have, .sent = *have < *total};
        {
            std::lock_guard lock(mutex);
            if (aborted)
                return;
            if (std::exchange(cutPending, false))
                earlierBytes += requestBytes;
            requestBytes = 0;
            requests.push_back(request);
        }
        if (!request.sent)
            return End(StopReason::Complete, WebRequestResult::Success, end.status, {});
        nextHeadAnswered = false;
        cutQueued = false;
        detail::TransferSpec spec{
            .method = "GET",
            .url = url,
            .headers = {{"Range", fmt::format("bytes={}-", request.have)}},
            .handler = std::make_shared<DownloadHandlerFile>(path, true),
            .connectTimeout = options.connectTimeout,
            .partialLimit = options.cut,
            .partialSlack = options.slack,
        };
        const std::weak_ptr<Chain> weak = Weak();
        if (options.cut > 0) {
            spec.limitLead = options.lead;
            spec.onLimit = [weak] {
                if (auto self = weak.lock())
                    self->OnLimit();
            };
            spec.pauseAtLimit = [weak] {
                auto self = weak.lock();
                return self && self->nextHeadAnswered.load(std::memory_order_relaxed);
            };
            spec.onPause = [weak] {
                if (auto self = weak.lock())
                    self->OnPause();
            };
            spec.yieldWhen = [weak] {
                auto self = weak.lock();
                return self && self->nextHeadOut.load(std::memory_order_relaxed);
            };
            spec.yieldBytes = kYieldBytes;
        }
        // Per body chunk: a store, so the main thread's reads never hold the transfer up.
        spec.onReceived = [weak](uint64_t received) {
            if (auto self = weak.lock())
                self->requestBytes.store(received, std::memory_order_relaxed);
        };
        spec.onEnd = [weak](detail::TransferEnd getEnd) {
            if (auto self = weak.lock())
                self->OnGetEnd(std::move(getEnd));
        };
        Send(get, std::move(spec));
    }

    void OnGetEnd(detail::TransferEnd end) {
        std::shared_ptr<detail::Transfer> pendingHead;
        {
            std::lock_guard lock(mutex);
            if (aborted)
                return;
            get.reset();
            requestBytes.store(end.received, std::memory_order_relaxed);
            pendingHead = std::move(head);
        }
        // The chain ends with this GET; a HEAD sent for a cut that did not come goes.
        detail::StopTransfer(pendingHead, false);
        nextHead.reset();
        End(StopReason::GetEnded, end.result, end.status, std::move(end.error));
    }

    void End(StopReason reason, WebRequestResult endResult, long endStatus, std::string endError) {
        std::lock_guard lock(mutex);
        if (aborted || stop != StopReason::Running)
            return;
        stop = reason;
        result = endResult;
        status = endStatus;
        error = std::move(endError);
        // Posted under the lock: Abort, which runs before the owner and its engine go,
        // waits for it.
        engine->Post([weak = owner] {
            if (auto self = weak.lock())
                self->OnChainEnd();
        });
    }
};

std::shared_ptr<RangedDownload> RangedDownload::Start(std::string url, std::string path, Options options) {
    Engine* engine = Engine::Current();
    if (!engine)
        throw std::logic_error("RangedDownload::Start needs a running engine");
    auto download = std::make_shared<RangedDownload>(std::move(url), std::move(path), options);
    auto chain = std::make_shared<Chain>();
    chain->url = download->m_url;
    chain->path = download->m_path;
    chain->options = options;
    chain->engine = engine;
    chain->owner = download;
    download->m_chain = chain;
    download->m_inFlight = true;
    detail::CountInFlight(1);
    chain->SendHead();
    return download;
}

RangedDownload::RangedDownload(std::string url, std::string path, Options options)
    : m_url(std::move(url)), m_path(std::move(path)), m_options(options) {}

RangedDownload::~RangedDownload() {
    Abort();
}

RangedDownload::Observation RangedDownload::Observe() const {
    Observation seen;
    if (!m_chain)
        return seen;
    std::lock_guard lock(m_chain->mutex);
    seen.requests = m_chain->requests.size();
    if (seen.requests > 0)
        seen.latest = m_chain->requests.back();
    seen.bytes = m_chain->requestBytes;
    seen.allBytes = m_chain->earlierBytes + m_chain->requestBytes;
    seen.cuts = m_chain->cuts;
    return seen;
}

RangedDownload::Request RangedDownload::RequestAt(size_t index) const {
    if (!m_chain)
        throw std::out_of_range("RangedDownload::RequestAt: not started");
    std::lock_guard lock(m_chain->mutex);
    return m_chain->requests.at(index);
}

void RangedDownload::Abort() {
    if (!m_chain || IsDone())
        return;
    std::shared_ptr<detail::Transfer> head, get;
    {
        std::lock_guard lock(m_chain->mutex);
        m_chain->aborted = true;
        head = std::move(m_chain->head);
        get = std::move(m_chain->get);
    }
    detail::StopTransfer(head, false);
    detail::StopTransfer(get, false);
    if (m_inFlight) {
        m_inFlight = false;
        detail::CountInFlight(-1);
    }
    m_stop = StopReason::Aborted;
    m_result = WebRequestResult::ConnectionError;
    Complete("Request aborted");
}

void RangedDownload::OnChainEnd() {
    if (IsDone())
        return;
    std::string error;
    {
        std::lock_guard lock(m_chain->mutex);
        m_stop = m_chain->stop;
        m_result = m_chain->result;
        m_responseCode = m_chain->status;
        error = m_chain->error;
    }
    if (m_inFlight) {
        m_inFlight = false;
        detail::CountInFlight(-1);
    }
    Complete(std::move(error));
}

} // namespace engine
