#include "engine/net/WebSocket.h"
#include "engine/net/WebSocketLayers.h"

#include "engine/core/Engine.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <type_traits>

namespace engine {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using wslayers::ReadAhead;
using wslayers::Trampoline;
using wslayers::TrampolineExecutor;

namespace {

// Reading pauses once this much received data waits for the main thread.
constexpr size_t kReadAheadBytes = 8u * 1024 * 1024;
// The largest piece one read of a long message takes.
constexpr size_t kMaxReadChunk = 1024 * 1024;
// Pieces up to this size are copied out of the read buffer into the batch; longer ones
// take the read buffer with them, as a batch of their own.
constexpr size_t kCopiedPiece = 16 * 1024;
constexpr size_t kSpareBatches = 8; // emptied batches kept for the network thread, at most
constexpr auto kConnectTimeout = std::chrono::seconds(30);
// A batch of pieces goes to the main thread before the end of a run once it is this big.
constexpr size_t kBatchItems = 1024;
constexpr size_t kBatchBytes = 256 * 1024;

// The one network thread all WebSocket clients share; it lives until the process ends.
class NetThread {
public:
    // The work guard keeps run() from returning while no operation is pending, so the thread waits
    // for the first connection instead of ending at once.
    NetThread()
        : m_guard(net::make_work_guard(m_context)), m_thread([this] {
              m_context.run();
              // Frees this thread's OpenSSL state, which nothing else does at exit.
              OPENSSL_thread_stop();
          }) {}
    // stop() makes run() return without waiting for open connections; join() must follow before
    // the context is destroyed under the thread.
    ~NetThread() {
        m_guard.reset();
        m_context.stop();
        m_thread.join();
    }
    net::io_context& Context() { return m_context; }

private:
    // Declaration order matters: the thread starts running the context as soon as it is
    // constructed, so it has to be the last member.
    net::io_context m_context;
    net::executor_work_guard<net::io_context::executor_type> m_guard;
    std::thread m_thread;
};

net::io_context& IoContext() {
    // OpenSSL first, so that its exit clean-up runs after the thread below has ended.
    static const bool sslReady = OPENSSL_init_ssl(0, nullptr) == 1;
    (void)sslReady;
    // Constructed on the first call, so a program that never connects starts no thread.
    static NetThread thread;
    return thread.Context();
}

std::exception_ptr MakeError(const std::string& what) {
    return std::make_exception_ptr(WebSocketError(what));
}

// `what` names the operation; the cause travels as the nested error.
std::exception_ptr MakeError(const std::string& what, const std::string& cause) {
    // throw_with_nested captures the exception being handled at that moment, so the cause has to
    // be thrown and caught first. The outer catch then turns the pair into a pointer, for example
    // "send failed" with the system's message nested inside.
    try {
        try {
            throw WebSocketError(cause);
        } catch (...) {
            std::throw_with_nested(WebSocketError(what));
        }
    } catch (...) {
        return std::current_exception();
    }
}

std::exception_ptr DisposedError() {
    return MakeError("the WebSocket client was disposed");
}

// The pieces of an address in the forms their users need: host for lookup and certificate check,
// hostHeader and target for the upgrade request.
struct ParsedUrl {
    bool tls = false;
    std::string host; // without brackets
    std::string port;
    // The authority as written, with brackets and explicit port, such as "[::1]:9000" where host
    // is "::1".
    std::string hostHeader;
    std::string target;
};

std::optional<ParsedUrl> ParseUrl(const std::string& url) {
    ParsedUrl out;
    std::string_view rest = url;
    if (rest.starts_with("ws://")) {
        rest.remove_prefix(5);
    } else if (rest.starts_with("wss://")) {
        rest.remove_prefix(6);
        out.tls = true;
    } else {
        return std::nullopt;
    }
    const size_t slash = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, slash);
    std::string_view target = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    // A fragment has no meaning to the server and is not part of a request target, so it is cut
    // off.
    if (const size_t hash = target.find('#'); hash != std::string_view::npos)
        target = target.substr(0, hash);
    // User information is refused rather than ending up in the host name.
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt;
    std::string_view host = authority, port;
    // Brackets are handled before the search for a port colon, because an IPv6 address contains
    // colons itself: "[::1]:9000" splits into "::1" and "9000".
    if (authority.starts_with("[")) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            // Nothing but a port may follow the bracket, so "[::1]x" is refused.
            if (!after.starts_with(":"))
                return std::nullopt;
            port = after.substr(1);
        }
    } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty())
        return std::nullopt;
    if (!port.empty()) {
        // Five digits at most keep std::stoi within range: 99999 still converts and is then
        // refused by the comparison with 65535.
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        if (std::stoi(std::string(port)) > 65535)
            return std::nullopt;
    }
    out.host = std::string(host);
    out.port = port.empty() ? (out.tls ? "443" : "80") : std::string(port);
    out.hostHeader = std::string(authority);
    // A request target has to begin with a slash, so an empty one becomes "/" and "?x=1" becomes
    // "/?x=1".
    out.target =
        target.empty() ? "/" : (target.starts_with("?") ? "/" + std::string(target) : std::string(target));
    return out;
}

// Parses the text only; no lookup takes place.
bool IsIpAddress(const std::string& host) {
    boost::system::error_code ec;
    net::ip::make_address(host, ec);
    return !ec;
}

} // namespace

const char* WebSocketStateName(WebSocketState state) {
    switch (state) {
    case WebSocketState::None:
        return "None";
    case WebSocketState::Connecting:
        return "Connecting";
    case WebSocketState::Open:
        return "Open";
    case WebSocketState::CloseSent:
        return "CloseSent";
    case WebSocketState::CloseReceived:
        return "CloseReceived";
    case WebSocketState::Closed:
        return "Closed";
    case WebSocketState::Aborted:
        return "Aborted";
    }
    // Reached for a value outside the enumerators. Leaving out a default case lets compilers warn
    // when a new state is not handled above.
    return "Unknown";
}

namespace detail {

// One piece of message data, or the end of the receive side. A data piece's bytes sit
// in its batch's buffer at [begin, begin + size).
struct WebSocketItem {
    enum class Kind : uint8_t { Data, Close, Error };
    size_t begin = 0, size = 0;
    Kind kind = Kind::Data;
    bool endOfMessage = false;
    bool text = false;
};

// The pieces one run of reads gathered, their bytes back to back in one buffer, so a
// burst of small messages costs no allocation and no item move per message; batches
// go back to the network thread emptied, buffers and all, to be filled again.
struct WebSocketBatch {
    std::vector<uint8_t> bytes;
    std::vector<WebSocketItem> items;
    // What failed, for an Error item (one ends the batch it is in).
    std::exception_ptr error;
    void Clear() {
        bytes.clear();
        items.clear();
        error = nullptr;
    }
};

// What the network thread and the main thread share for one connection.
struct WebSocketShared {
    std::mutex mutex;
    Engine* engine = nullptr; // cleared by Dispose: nothing is posted afterwards
    std::deque<WebSocketBatch> batches;
    // Main thread only: the batches it took from `batches` in one go and is handing out,
    // so it takes the lock once per batch rather than once per piece. What each thread
    // writes per piece sits on a cache line of its own, so the two threads do not take
    // a line from each other on every message.
    alignas(64) std::deque<WebSocketBatch> taken;
    // Where the main thread is in taken.front(): the item, and the bytes of it handed out.
    // Kept here rather than in the batch, so the main thread writes nothing the network
    // thread fills next.
    size_t next = 0, handed = 0;
    // Received and not yet handed out, in batches and taken; added by the network thread,
    // taken off by the main thread.
    alignas(64) std::atomic<size_t> queuedBytes{0};
    // Set and cleared under the mutex; read without it to see whether to look.
    std::atomic<bool> readPaused{false};
    // Something was pushed since the main thread last took the batches; set and cleared
    // under the mutex, read by the main thread's frame check without it.
    std::atomic<bool> arrived{false};
    // Emptied batches go back to the network thread, so neither thread allocates what
    // the other frees: `returned` gathers them on the main thread (main thread only),
    // `spare` hands them over (under the mutex).
    alignas(64) std::vector<WebSocketBatch> returned;
    alignas(64) std::vector<WebSocketBatch> spare;

    // Network thread.
    void Post(std::function<void()> fn) {
        std::lock_guard lock(mutex);
        if (engine)
            engine->Post(std::move(fn));
    }
    // Network thread: hands the batch over and leaves an empty one in its place (a spare
    // when there is one); false when reading should pause until the main thread catches up.
    bool PushBatch(WebSocketBatch& batch, size_t bytes) {
        std::lock_guard lock(mutex);
        const size_t queued = queuedBytes += bytes;
        batches.push_back(std::move(batch));
        if (!spare.empty()) {
            batch = std::move(spare.back());
            spare.pop_back();
        } else {
            batch = {};
        }
        arrived.store(true, std::memory_order_release);
        PauseIfFullLocked(queued);
        return !readPaused;
    }
    // Only the main thread ends a pause (and then resumes reading): a read that was
    // under way when reading paused must not end it by pushing less.
    void PauseIfFullLocked(size_t queued) {
        if (queued >= kReadAheadBytes)
            readPaused = true;
    }
    // Main thread, holding the mutex: the batches it emptied go to the network thread.
    void HandBackLocked() {
        for (auto& batch : returned)
            if (spare.size() < kSpareBatches)
                spare.push_back(std::move(batch));
        returned.clear();
    }
    // Main thread, holding the mutex: true when a paused read may go on again.
    bool UnpauseLocked() {
        if (!readPaused || queuedBytes >= kReadAheadBytes / 2)
            return false;
        readPaused = false;
        return true;
    }
};

// A copy of the client's settings made at Connect, so the network thread does not read fields the
// main thread may change.
struct ConnectParams {
    ParsedUrl url;
    std::vector<std::pair<std::string, std::string>> headers;
    size_t receiveBufferSize = 0;
    size_t sendBufferSize = 0;
    uint64_t maxMessageSize = 0;
    std::string trustFile;
};

// Hides whether the connection uses TLS, so the client can hold either kind. WebSocket calls these
// methods through net::post, so they run on the network thread and need no lock.
class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
public:
    using Done = std::function<void(std::exception_ptr)>; // called on the network thread
    virtual ~WebSocketSession() = default;
    virtual void Start(ConnectParams params, Done connected) = 0;
    virtual void Write(std::vector<uint8_t> bytes, bool text, Done done) = 0;
    virtual void Close(uint16_t code, std::string reason, Done done) = 0;
    // Call this once for each time UnpauseLocked returned true; Beast does not allow two reads at
    // the same time.
    virtual void ResumeRead() = 0;
    virtual void Abort() = 0;
};

// Made on the main thread, next to what it allocates per message, but counted (each
// read takes a reference) and written on the network thread: whole cache lines of its
// own keep the two threads from taking a line from each other.
template <bool Tls> class alignas(64) Session final : public WebSocketSession {
    // The stream names the network thread's executor type itself rather than a
    // type-erased one, which every operation would copy.
    using Tcp = beast::basic_stream<tcp, net::io_context::executor_type>;
    using Next = std::conditional_t<Tls, beast::ssl_stream<Tcp>, Tcp>;
    using Layer = ReadAhead<Next>;

public:
    Session(net::io_context& context, std::shared_ptr<WebSocketShared> shared)
        : m_context(context), m_resolver(context), m_shared(std::move(shared)),
          m_trampoline(std::make_shared<Trampoline>(context)) {}

    void Start(ConnectParams params, Done connected) override {
        m_trampoline->OnRunEnd([weak = weak_from_this()] {
            if (auto self = weak.lock())
                static_cast<Session&>(*self).Flush();
        });
        m_params = std::move(params);
        m_connected = std::move(connected);
        if constexpr (Tls) {
            m_tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_client);
            boost::system::error_code ec;
            m_tls->set_default_verify_paths(ec);
            if (!m_params.trustFile.empty()) {
                m_tls->load_verify_file(m_params.trustFile, ec);
                if (ec)
                    return FailConnect("cannot read the trusted certificates " + m_params.trustFile + ": " +
                                       ec.message());
            }
            m_tls->set_verify_mode(net::ssl::verify_peer);
            m_ws.emplace(m_context, *m_tls);
        } else {
            m_ws.emplace(m_context);
        }
        m_ws->auto_fragment(false);
        m_ws->write_buffer_bytes(std::max<size_t>(m_params.sendBufferSize, 8));
        m_ws->read_message_max(m_params.maxMessageSize);
        // An address needs no lookup (which would run on a resolver thread of its own).
        boost::system::error_code notAddress;
        const net::ip::address address = net::ip::make_address(m_params.url.host, notAddress);
        if (!notAddress) {
            const auto port = static_cast<unsigned short>(std::stoul(m_params.url.port));
            return OnResolve({}, tcp::resolver::results_type::create(tcp::endpoint(address, port),
                                                                     m_params.url.host, m_params.url.port));
        }
        m_resolver.async_resolve(m_params.url.host, m_params.url.port,
                                 [self = Self()](beast::error_code ec, tcp::resolver::results_type results) {
                                     self->OnResolve(ec, std::move(results));
                                 });
    }

    void Write(std::vector<uint8_t> bytes, bool text, Done done) override {
        if (m_failed || m_aborted || m_closing) {
            if (done)
                done(MakeError("cannot send: the connection has ended"));
            return;
        }
        m_writes.push_back({std::move(bytes), text, std::move(done)});
        if (m_open && !m_writing)
            DoWrite();
    }

    // Queued behind the sends before it, like a send.
    void Close(uint16_t code, std::string reason, Done done) override {
        if (m_failed || m_aborted || m_closing) {
            if (done)
                done(MakeError("cannot close: the connection has ended"));
            return;
        }
        m_closing = true;
        PendingWrite close{{}, false, std::move(done)};
        close.close = true;
        close.code = code;
        close.reason = std::move(reason);
        m_writes.push_back(std::move(close));
        if (m_open && !m_writing)
            DoWrite();
    }

    void ResumeRead() override {
        m_paused = false;
        if (m_open && !m_aborted && !m_reading)
            DoRead();
    }

    void Abort() override {
        m_aborted = true;
        m_open = false;
        m_resolver.cancel();
        if (m_ws) {
            beast::error_code ignored;
            beast::get_lowest_layer(*m_ws).socket().close(ignored);
        }
        m_writes.clear();
    }

private:
    struct PendingWrite {
        std::vector<uint8_t> bytes;
        bool text;
        Done done;
        bool close = false;
        uint16_t code = 0;
        std::string reason;
    };

    std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }
    std::string Url() const {
        return fmt::format("{}://{}{}", Tls ? "wss" : "ws", m_params.url.hostHeader, m_params.url.target);
    }

    void FailConnect(const std::string& cause) {
        m_failed = true;
        if (auto done = std::exchange(m_connected, {}))
            done(MakeError("cannot connect to " + Url(), cause));
    }

    void OnResolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (m_aborted)
            return;
        if (ec)
            return FailConnect("cannot resolve " + m_params.url.host + ": " + ec.message());
        beast::get_lowest_layer(*m_ws).expires_after(kConnectTimeout);
        beast::get_lowest_layer(*m_ws).async_connect(
            results, [self = Self()](beast::error_code ec, const tcp::endpoint&) { self->OnConnect(ec); });
    }

    void OnConnect(beast::error_code ec) {
        if (m_aborted)
            return;
        if (ec)
            return FailConnect(ec.message());
        beast::error_code ignored;
        beast::get_lowest_layer(*m_ws).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (Tls) {
            auto& stream = m_ws->next_layer().next_layer();
            if (!IsIpAddress(m_params.url.host))
                SSL_set_tlsext_host_name(stream.native_handle(), m_params.url.host.c_str());
            stream.set_verify_callback(net::ssl::host_name_verification(m_params.url.host));
            stream.async_handshake(net::ssl::stream_base::client,
                                   [self = Self()](beast::error_code ec) { self->OnTlsHandshake(ec); });
        } else {
            OnTlsHandshake({});
        }
    }

    void OnTlsHandshake(beast::error_code ec) {
        if (m_aborted)
            return;
        if (ec)
            return FailConnect("TLS handshake failed: " + ec.message());
        beast::get_lowest_layer(*m_ws).expires_never();
        m_ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        m_ws->set_option(
            websocket::stream_base::decorator([headers = m_params.headers](websocket::request_type& req) {
                for (const auto& [name, value] : headers)
                    req.set(name, value);
            }));
        m_ws->async_handshake(m_response, m_params.url.hostHeader, m_params.url.target,
                              [self = Self()](beast::error_code ec) { self->OnHandshake(ec); });
    }

    void OnHandshake(beast::error_code ec) {
        if (m_aborted)
            return;
        if (ec == websocket::error::upgrade_declined)
            return FailConnect(fmt::format("the server answered the handshake with HTTP {} {} instead of 101",
                                           m_response.result_int(), std::string(m_response.reason())));
        if (ec)
            return FailConnect("handshake failed: " + ec.message());
        m_open = true;
        m_readChunk = std::max<size_t>(m_params.receiveBufferSize, 1);
        if (auto done = std::exchange(m_connected, {}))
            done(nullptr);
        DoRead();
        if (!m_writes.empty() && !m_writing)
            DoWrite();
    }

    // The read handler keeps the session alive; one read hands its reference on to the
    // next, so reading a burst counts no references (which would cost an atomic
    // operation on the session's count per message).
    void DoRead(std::shared_ptr<Session> self = {}) {
        m_reading = true;
        m_readBuffer.resize(m_readChunk);
        m_ws->async_read_some(net::buffer(m_readBuffer),
                              net::bind_executor(TrampolineExecutor(m_trampoline.get()),
                                                 [self = self ? std::move(self) : Self()](
                                                     beast::error_code ec, size_t n) mutable {
                                                     Session& session = *self;
                                                     session.OnRead(ec, n, std::move(self));
                                                 }));
    }

    void OnRead(beast::error_code ec, size_t n, std::shared_ptr<Session> self) {
        m_reading = false;
        if (m_aborted)
            return;
        WebSocketItem item;
        if (ec == websocket::error::closed) {
            m_peerClosed = true;
            item.kind = WebSocketItem::Kind::Close;
            End();
            PushEnd(std::move(item));
            // Our own close waited for this read to take the peer's answer.
            if (auto done = std::exchange(m_closeDone, {}))
                done(nullptr);
            return;
        }
        if (ec == net::error::operation_aborted && m_closing && !m_failed)
            return; // our close took over reading; it reports the end
        if (ec) {
            item.kind = WebSocketItem::Kind::Error;
            End();
            PushEnd(item, MakeError("receive failed", ec.message()));
            if (auto done = std::exchange(m_closeDone, {}))
                done(MakeError("close failed", ec.message()));
            return;
        }
        // Large messages are read in growing pieces; each message starts at the set size.
        const size_t base = std::max<size_t>(m_params.receiveBufferSize, 1);
        if (m_ws->is_message_done())
            m_readChunk = base;
        else if (n == m_readBuffer.size())
            m_readChunk = std::min(std::max(m_readChunk * 2, base), std::max(kMaxReadChunk, base));
        WebSocketItem piece;
        piece.size = n;
        piece.endOfMessage = m_ws->is_message_done();
        piece.text = m_ws->got_text();
        if (n <= kCopiedPiece) {
            // A short piece is copied into the batch and the read buffer kept for the
            // next read.
            piece.begin = m_batch.bytes.size();
            m_batch.bytes.insert(m_batch.bytes.end(), m_readBuffer.data(), m_readBuffer.data() + n);
            m_batch.items.push_back(std::move(piece));
        } else {
            // A long one hands the read buffer over, in a batch of its own behind the
            // pieces before it.
            Flush();
            m_readBuffer.resize(n);
            m_batch.bytes = std::move(m_readBuffer);
            m_readBuffer = {};
            m_batch.items.push_back(std::move(piece));
        }
        // Pieces read in one run of the trampoline go to the main thread together at its
        // end; one read from the connection goes at once.
        if (!m_trampoline->Running() || m_batch.items.size() >= kBatchItems ||
            m_batch.bytes.size() >= kBatchBytes)
            Flush();
        if (!m_paused)
            DoRead(std::move(self));
    }

    // Hands the batch to the main thread; reading pauses once enough waits there.
    void Flush() {
        if (m_aborted)
            m_batch.Clear();
        if (m_batch.items.empty())
            return;
        if (!m_shared->PushBatch(m_batch, m_batch.bytes.size()))
            m_paused = true;
    }

    void DoWrite() {
        m_writing = true;
        PendingWrite& w = m_writes.front();
        if (w.close) {
            m_ws->async_close(websocket::close_reason(static_cast<websocket::close_code>(w.code), w.reason),
                              [self = Self()](beast::error_code ec) { self->OnClose(ec); });
            return;
        }
        m_ws->text(w.text);
        m_ws->async_write(net::buffer(w.bytes),
                          [self = Self()](beast::error_code ec, size_t) { self->OnWrite(ec); });
    }

    void OnWrite(beast::error_code ec) {
        m_writing = false;
        if (m_aborted)
            return;
        PendingWrite w = std::move(m_writes.front());
        m_writes.pop_front();
        if (ec) {
            const auto error = MakeError("send failed", ec.message());
            if (w.done)
                w.done(error);
            for (auto& rest : m_writes)
                if (rest.done)
                    rest.done(error);
            m_writes.clear();
            m_failed = true;
            return;
        }
        if (w.done)
            w.done(nullptr);
        if (!m_writes.empty() && m_open)
            DoWrite();
    }

    void OnClose(beast::error_code ec) {
        m_writing = false;
        if (m_aborted)
            return;
        PendingWrite w = std::move(m_writes.front());
        m_writes.pop_front();
        // With a read waiting when the close went out, the peer's answer completes that
        // read (error::closed) and this close with operation_aborted.
        if (ec == net::error::operation_aborted && m_peerClosed)
            ec = {};
        if (ec == net::error::operation_aborted && m_reading) {
            m_closeDone = std::move(w.done);
            return;
        }
        End();
        WebSocketItem item;
        item.kind = ec ? WebSocketItem::Kind::Error : WebSocketItem::Kind::Close;
        PushEnd(item, ec ? MakeError("close failed", ec.message()) : nullptr);
        if (w.done)
            w.done(ec ? MakeError("close failed", ec.message()) : nullptr);
    }

    // The one close or error item that ends the receive side.
    void PushEnd(WebSocketItem item, std::exception_ptr error = nullptr) {
        if (std::exchange(m_endPushed, true))
            return;
        Flush();
        m_batch.items.push_back(item);
        m_batch.error = std::move(error);
        m_shared->PushBatch(m_batch, 0);
    }

    // The peer closed or the connection failed: no more reads; queued sends fail.
    void End() {
        m_open = false;
        m_failed = true;
        if (m_writing)
            return; // the write in flight completes with its own error
        for (auto& w : m_writes)
            if (w.done)
                w.done(MakeError(w.close ? "cannot close: the connection has ended"
                                         : "cannot send: the connection has ended"));
        m_writes.clear();
    }

    net::io_context& m_context;
    tcp::resolver m_resolver;
    std::shared_ptr<WebSocketShared> m_shared;
    std::unique_ptr<net::ssl::context> m_tls;
    std::shared_ptr<Trampoline> m_trampoline;
    std::optional<websocket::stream<Layer>> m_ws;
    websocket::response_type m_response;
    ConnectParams m_params;
    Done m_connected;
    std::vector<uint8_t> m_readBuffer;
    size_t m_readChunk = 1;
    std::deque<PendingWrite> m_writes;
    Done m_closeDone; // our close, waiting for the read that takes the peer's answer
    bool m_open = false, m_writing = false, m_failed = false, m_aborted = false;
    bool m_reading = false, m_closing = false, m_peerClosed = false, m_endPushed = false;
    WebSocketBatch m_batch; // pieces not yet handed to the main thread
    bool m_paused = false;  // enough waits for the main thread; ResumeRead goes on
};

} // namespace detail

// The object must be owned by a shared_ptr, because callbacks from the network thread reach it
// through weak_from_this().
std::shared_ptr<WebSocket> WebSocket::Create() {
    return std::make_shared<WebSocket>(Private{});
}

WebSocket::WebSocket(Private) : m_engine(Engine::Current()) {
    if (!m_engine)
        throw std::logic_error("a WebSocket needs a running engine");
}

WebSocket::~WebSocket() {
    Dispose();
}

// Takes effect only before Connect, which copies the list.
void WebSocket::SetRequestHeader(std::string name, std::string value) {
    m_headers.emplace_back(std::move(name), std::move(value));
}

void WebSocket::SetBuffer(size_t receiveBufferSize, size_t sendBufferSize) {
    // A read needs room for at least one byte, and Beast needs 8 for writing.
    m_receiveBufferSize = std::max<size_t>(receiveBufferSize, 1);
    m_sendBufferSize = std::max<size_t>(sendBufferSize, 8);
}

void WebSocket::SetTrustFile(std::string caFile) {
    m_trustFile = std::move(caFile);
}

void WebSocket::SetMaxMessageSize(uint64_t bytes) {
    m_maxMessageSize = bytes;
}

// Drops the function uncalled when the client's engine is no longer the current one; comparing the
// pointers first avoids using an engine that has gone.
void WebSocket::PostToMain(std::function<void()> fn) {
    if (Engine::Current() == m_engine)
        m_engine->Post(std::move(fn));
}

void WebSocket::Connect(std::string url, Completion done) {
    // Failures are posted rather than reported inline, so the completion does not run inside
    // Connect. It is moved out here, so fail may be called once.
    auto fail = [&](std::exception_ptr error) {
        if (done)
            PostToMain([done = std::move(done), error] { done(error); });
    };
    if (m_disposed)
        return fail(DisposedError());
    // A failed attempt, even one with an invalid address, leaves the state at Closed and uses up
    // the client.
    if (m_state != WebSocketState::None)
        return fail(MakeError("a WebSocket client connects once; create a new one"));
    auto parsed = ParseUrl(url);
    if (!parsed) {
        m_state = WebSocketState::Closed;
        return fail(MakeError("invalid WebSocket address '" + url + "'"));
    }
    m_state = WebSocketState::Connecting;
    // Kept in the object, not in the closure, so that Dispose can answer a connect that is still
    // pending.
    m_connectDone = std::move(done);
    m_shared = std::make_shared<detail::WebSocketShared>();
    m_shared->engine = m_engine;
    net::io_context& context = IoContext();
    if (parsed->tls)
        m_session = std::make_shared<detail::Session<true>>(context, m_shared);
    else
        m_session = std::make_shared<detail::Session<false>>(context, m_shared);

    detail::ConnectParams params{std::move(*parsed), m_headers,        m_receiveBufferSize,
                                 m_sendBufferSize,   m_maxMessageSize, m_trustFile};
    // Called on the network thread, it only posts; the state changes on the main thread. The weak
    // pointer lets the client be destroyed meanwhile.
    auto connected = [weak = weak_from_this(), shared = m_shared](std::exception_ptr error) {
        shared->Post([weak, error] {
            auto self = weak.lock();
            if (!self || self->m_disposed)
                return;
            self->m_state = error ? WebSocketState::Closed : WebSocketState::Open;
            // Makes TryReceive report an error after a failed connect instead of waiting for data
            // that cannot come.
            if (error)
                self->m_readEnded = true;
            // self holds a strong reference, so the callback may drop the last other one without
            // destroying the client under it.
            if (auto d = std::exchange(self->m_connectDone, {}))
                d(error);
        });
    };
    net::post(context,
              [session = m_session, params = std::move(params), connected = std::move(connected)]() mutable {
                  session->Start(std::move(params), std::move(connected));
              });
}

// The state is checked here on the main thread, so a send right after Close fails with "cannot
// send: the WebSocket is CloseSent". Accepted sends are posted in call order and go out in that
// order.
void WebSocket::Send(std::vector<uint8_t> bytes, WebSocketMessageType type, Completion done) {
    if (m_disposed || m_state != WebSocketState::Open) {
        if (done) {
            auto error =
                m_disposed
                    ? DisposedError()
                    : MakeError(fmt::format("cannot send: the WebSocket is {}", WebSocketStateName(m_state)));
            PostToMain([done = std::move(done), error] { done(error); });
        }
        return;
    }
    detail::WebSocketSession::Done onDone;
    if (done) {
        // Unlike the connect completion, this one is not called once the client is disposed or
        // destroyed.
        onDone = [weak = weak_from_this(), shared = m_shared,
                  done = std::move(done)](std::exception_ptr error) {
            shared->Post([weak, done, error] {
                auto self = weak.lock();
                if (self && !self->m_disposed)
                    done(error);
            });
        };
    }
    net::post(IoContext(), [session = m_session, bytes = std::move(bytes),
                            text = type == WebSocketMessageType::Text, onDone = std::move(onDone)]() mutable {
        session->Write(std::move(bytes), text, std::move(onDone));
    });
}

void WebSocket::Close(uint16_t code, std::string reason, Completion done) {
    if (m_disposed || m_state != WebSocketState::Open) {
        if (done) {
            auto error = m_disposed ? DisposedError()
                                    : MakeError(fmt::format("cannot close: the WebSocket is {}",
                                                            WebSocketStateName(m_state)));
            PostToMain([done = std::move(done), error] { done(error); });
        }
        return;
    }
    // Changed at once, so that later sends are refused without waiting for the network thread.
    m_state = WebSocketState::CloseSent;
    auto onDone = [weak = weak_from_this(), shared = m_shared,
                   done = std::move(done)](std::exception_ptr error) {
        shared->Post([weak, done, error] {
            auto self = weak.lock();
            if (!self || self->m_disposed)
                return;
            // TryReceive may have taken the close or error entry first and set the final state;
            // that state is kept.
            if (self->m_state == WebSocketState::CloseSent)
                self->m_state = error ? WebSocketState::Aborted : WebSocketState::Closed;
            if (done)
                done(error);
        });
    };
    net::post(IoContext(),
              [session = m_session, code, reason = std::move(reason), onDone = std::move(onDone)]() mutable {
                  session->Close(code, std::move(reason), std::move(onDone));
              });
}

std::optional<WebSocket::ReceiveOutcome> WebSocket::TryReceive(std::span<uint8_t> dest) {
    if (m_disposed)
        return ReceiveOutcome{{}, DisposedError()};
    if (!m_shared || m_state == WebSocketState::Connecting)
        return ReceiveOutcome{
            {}, MakeError(fmt::format("cannot receive: the WebSocket is {}", WebSocketStateName(m_state)))};

    detail::WebSocketShared& shared = *m_shared;
    bool resume = false;
    if (shared.taken.empty()) {
        std::lock_guard lock(shared.mutex);
        resume = shared.UnpauseLocked();
        shared.taken.swap(shared.batches);
        shared.arrived.store(false, std::memory_order_relaxed);
        shared.HandBackLocked();
    }
    if (shared.taken.empty()) {
        if (resume)
            net::post(IoContext(), [session = m_session] { session->ResumeRead(); });
        if (m_readEnded || !Receiving())
            return ReceiveOutcome{
                {},
                MakeError(fmt::format("cannot receive: the WebSocket is {}", WebSocketStateName(m_state)))};
        return std::nullopt;
    }
    ReceiveOutcome outcome;
    detail::WebSocketBatch& batch = shared.taken.front();
    detail::WebSocketItem& item = batch.items[shared.next];
    bool itemDone = true;
    switch (item.kind) {
    case detail::WebSocketItem::Kind::Data: {
        const size_t n = std::min(item.size - shared.handed, dest.size());
        if (n)
            std::memcpy(dest.data(), batch.bytes.data() + item.begin + shared.handed, n);
        shared.handed += n;
        itemDone = shared.handed == item.size;
        outcome.result = {n, itemDone && item.endOfMessage,
                          item.text ? WebSocketMessageType::Text : WebSocketMessageType::Binary};
        const size_t queued = shared.queuedBytes -= n;
        if (shared.readPaused.load(std::memory_order_relaxed) && queued < kReadAheadBytes / 2) {
            std::lock_guard lock(shared.mutex);
            resume = shared.UnpauseLocked() || resume;
        }
        break;
    }
    case detail::WebSocketItem::Kind::Close:
        m_readEnded = true;
        m_state = WebSocketState::Closed;
        outcome.result = {0, true, WebSocketMessageType::Close};
        break;
    case detail::WebSocketItem::Kind::Error:
        outcome.error = batch.error;
        m_readEnded = true;
        m_state = WebSocketState::Aborted;
        break;
    }
    if (itemDone)
        shared.handed = 0;
    if (itemDone && ++shared.next == batch.items.size()) {
        shared.next = 0;
        // Batches of short pieces go back to be filled again; one that carried a long
        // piece's read buffer goes with its buffer.
        if (batch.bytes.capacity() <= 2 * kBatchBytes && shared.returned.size() < kSpareBatches) {
            batch.Clear();
            shared.returned.push_back(std::move(batch));
        }
        shared.taken.pop_front();
    }
    if (resume)
        net::post(IoContext(), [session = m_session] { session->ResumeRead(); });
    return outcome;
}

// Calls wake through a post at once if TryReceive would have an answer, including an error;
// otherwise it waits for the next arrival. One wake is held at a time, and a later one replaces
// it.
void WebSocket::WhenReceivable(std::function<void()> wake) {
    if (m_disposed || !m_shared || !m_shared->taken.empty() ||
        m_shared->arrived.load(std::memory_order_acquire) || m_readEnded || !Receiving())
        return PostToMain(std::move(wake));
    // The network thread only raises a flag; a frame check sees it, without a lock or a
    // post per piece when the data comes faster than frames.
    m_wake = std::move(wake);
    // One hook serves all later waits. It captures a bare this, so Dispose, which the destructor
    // also calls, has to remove it.
    if (!m_wakeCheck && Engine::Current() == m_engine)
        m_wakeCheck = m_engine->AddFrameHook(FramePhase::Input, [this] {
            // The acquire load pairs with the release store in Push. m_wake is emptied before the
            // call, so the woken code can register a new one.
            if (m_wake && m_shared && m_shared->arrived.load(std::memory_order_acquire))
                std::exchange(m_wake, {})();
        });
}

void WebSocket::Dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    m_state = WebSocketState::Closed;
    std::function<void()> wake = std::exchange(m_wake, {});
    if (m_wakeCheck && Engine::Current() == m_engine)
        m_engine->RemoveFrameHook(std::exchange(m_wakeCheck, 0));
    if (m_shared) {
        std::lock_guard lock(m_shared->mutex);
        m_shared->engine = nullptr;
        m_shared->batches.clear();
        m_shared->taken.clear();
        m_shared->next = m_shared->handed = 0;
        m_shared->returned.clear();
        m_shared->spare.clear();
        m_shared->queuedBytes = 0;
    }
    if (m_session)
        net::post(IoContext(), [session = m_session] { session->Abort(); });
    if (auto done = std::exchange(m_connectDone, {}))
        PostToMain([done = std::move(done)] { done(DisposedError()); });
    if (wake)
        PostToMain(std::move(wake));
}

// The awaiter lives in the suspended coroutine's frame, so capturing this holds until resume().
// Completions arrive by post, so the coroutine is not resumed inside this call.
void WebSocket::CloseAwaiter::await_suspend(std::coroutine_handle<> h) {
    socket->Close(code, reason, [this, h](std::exception_ptr e) {
        error = e;
        h.resume();
    });
}

void WebSocket::CloseAwaiter::await_resume() const {
    if (error)
        std::rethrow_exception(error);
}

// Works like CloseAwaiter: the error is stored before resuming, because await_resume reads it
// straight away.
void WebSocket::ConnectAwaiter::await_suspend(std::coroutine_handle<> h) {
    socket->Connect(url, [this, h](std::exception_ptr e) {
        error = e;
        h.resume();
    });
}

void WebSocket::ConnectAwaiter::await_resume() const {
    if (error)
        std::rethrow_exception(error);
}

// Tries at once, so pieces already queued are consumed without suspending or waiting for a frame.
bool WebSocket::ReceiveAwaiter::await_ready() {
    outcome = socket->TryReceive(dest);
    return outcome.has_value();
}

void WebSocket::ReceiveAwaiter::await_suspend(std::coroutine_handle<> h) {
    socket->WhenReceivable([h] { h.resume(); });
}

WebSocketReceiveResult WebSocket::ReceiveAwaiter::await_resume() {
    // Empty only after a suspension; the wake carries no data, so the piece is fetched here.
    if (!outcome)
        outcome = socket->TryReceive(dest);
    // A wake promises an arrival, not a piece for this caller: another TryReceive may have taken
    // it in between.
    if (!outcome)
        throw WebSocketError("receive woke without data");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return outcome->result;
}

} // namespace engine
