// WebSocket: one client connection (ws:// or wss://). The network work runs on a shared
// Asio thread; completions reach the main thread through Engine::Post, and a waiting
// receive is resumed by a check at the start of each frame once data has arrived, so all
// callbacks and coroutine resumptions run on the main thread.
//
//   auto ws = engine::WebSocket::Create();
//   ws->SetRequestHeader("Cli-Ver", "App 1.0.0 Res v1.0.2");
//   co_await ws->ConnectAsync("ws://127.0.0.1:9000/");     // throws on failure
//   ws->Send(bytes);                                       // queued, leaves in call order
//   auto r = co_await ws->ReceiveFrame(buffer);            // r.count, r.endOfMessage
//   co_await ws->CloseAsync();                             // after the queued sends
//
// Receiving: the network thread reads ahead (bounded) while the main thread takes the
// data piece by piece; a piece never crosses the end of a message. A close frame from
// the peer is answered and reported as a receive of type Close (state Closed); every
// receive after that, or after a failure, throws.
//
// Closing: Close sends a close frame after the sends queued before it (state CloseSent;
// later sends fail) and completes once the peer has answered and the connection is
// down. Data already received is still delivered, then a receive of type Close; what
// the peer sends after our close frame is discarded.
//
// Failures are WebSocketError exceptions whose message names what failed; the cause
// (socket, TLS or handshake error) is nested (std::nested_exception).
//
// Dispose (also run by the destructor) ends the connection at once: pending connect and
// receive waits resume with an error, and no other callback runs afterwards. Dispose
// clients before the engine that created them goes away.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Engine;

enum class WebSocketState { None, Connecting, Open, CloseSent, CloseReceived, Closed, Aborted };
const char* WebSocketStateName(WebSocketState state);

enum class WebSocketMessageType { Text, Binary, Close };

struct WebSocketReceiveResult {
    size_t count = 0;
    bool endOfMessage = false;
    WebSocketMessageType messageType = WebSocketMessageType::Binary;
};

class WebSocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
class WebSocketSession;
struct WebSocketShared;
} // namespace detail

class WebSocket : public std::enable_shared_from_this<WebSocket> {
    struct Private {};

public:
    using Completion = std::function<void(std::exception_ptr error)>; // null error: success

    // Needs a running engine (Engine::Current()) on the calling, main thread.
    static std::shared_ptr<WebSocket> Create();
    explicit WebSocket(Private);
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Settings; they apply to the next Connect.
    void SetRequestHeader(std::string name, std::string value);
    // receive: what one read takes from the connection at the start of a message (the
    // pieces of a long message grow from there); send: the chunk in which outgoing data
    // is masked and written. Neither limits the size of a message.
    void SetBuffer(size_t receiveBufferSize, size_t sendBufferSize);
    // Extra trusted certificates (PEM) for wss://, besides the system's.
    void SetTrustFile(std::string caFile);
    // Largest incoming message accepted by the protocol layer (bytes).
    void SetMaxMessageSize(uint64_t bytes);

    WebSocketState State() const { return m_state; }
    bool IsDisposed() const { return m_disposed; }

    void Connect(std::string url, Completion done);
    // One binary (or text) message in a single frame; later sends wait for earlier ones.
    void Send(std::vector<uint8_t> bytes, WebSocketMessageType type = WebSocketMessageType::Binary,
              Completion done = {});

    // The closing handshake (see above); fails at once unless the client is Open.
    void Close(uint16_t code = 1000, std::string reason = {}, Completion done = {});

    struct ReceiveOutcome {
        WebSocketReceiveResult result;
        std::exception_ptr error;
    };
    // Takes the next piece of message data into dest when one is there (or the receive
    // fails at once); nullopt when nothing has arrived yet.
    std::optional<ReceiveOutcome> TryReceive(std::span<uint8_t> dest);
    // Runs wake on the main thread once TryReceive will give an outcome.
    void WhenReceivable(std::function<void()> wake);

    void Dispose();

    // Awaitables for coroutines that nothing else resumes (not engine::Task, which the
    // frame loop resumes itself): they resume on the main thread from posted work.
    struct ConnectAwaiter {
        std::shared_ptr<WebSocket> socket;
        std::string url;
        std::exception_ptr error;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const;
    };
    ConnectAwaiter ConnectAsync(std::string url) { return {shared_from_this(), std::move(url), nullptr}; }

    struct ReceiveAwaiter {
        std::shared_ptr<WebSocket> socket;
        std::span<uint8_t> dest;
        std::optional<ReceiveOutcome> outcome;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> h);
        WebSocketReceiveResult await_resume();
    };
    ReceiveAwaiter ReceiveFrame(std::span<uint8_t> dest) { return {shared_from_this(), dest, std::nullopt}; }

    struct CloseAwaiter {
        std::shared_ptr<WebSocket> socket;
        uint16_t code;
        std::string reason;
        std::exception_ptr error;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const;
    };
    CloseAwaiter CloseAsync(uint16_t code = 1000, std::string reason = {}) {
        return {shared_from_this(), code, std::move(reason), nullptr};
    }

private:
    void PostToMain(std::function<void()> fn);
    // Data may still arrive: open, or our close not yet answered.
    bool Receiving() const { return m_state == WebSocketState::Open || m_state == WebSocketState::CloseSent; }

    Engine* m_engine = nullptr;
    std::vector<std::pair<std::string, std::string>> m_headers;
    size_t m_receiveBufferSize = 16 * 1024;
    size_t m_sendBufferSize = 4096;
    uint64_t m_maxMessageSize = 64ull * 1024 * 1024;
    std::string m_trustFile;

    WebSocketState m_state = WebSocketState::None;
    bool m_disposed = false;
    bool m_readEnded = false; // a close or a failure was taken from the queue
    Completion m_connectDone;
    std::function<void()> m_wake; // what WhenReceivable waits to run
    int m_wakeCheck = 0;          // the frame hook that runs it once data has arrived
    std::shared_ptr<detail::WebSocketShared> m_shared;
    std::shared_ptr<detail::WebSocketSession> m_session;
};

} // namespace engine
