// What a server sends after the opening handshake: the input goes to the client as raw
// bytes (frames, or whatever they are), then the server closes. The client delivers
// messages, a close, or a failure as WebSocketError; it never reads outside its buffers,
// and never waits for more once the connection is down.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/WebSocket.h"
#include "tests/fuzz/FuzzTarget.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Answers each connection's upgrade request, then writes the current input and closes.
class RawServer {
public:
    // The port in the bind address stays zero, so the kernel picks a free one and getsockname
    // reads it back for Port(). The socket is already listening when the constructor returns, so a
    // Connect made before the thread reaches accept4 waits in the backlog instead of being
    // refused.
    RawServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            __builtin_trap();
        m_port = ntohs(address.sin_port);
        // The detached thread keeps using this object, so a RawServer must live until the process
        // exits; the fuzz target holds it through a static pointer that it does not delete.
        std::thread([this] { Serve(); }).detach();
    }
    uint16_t Port() const { return m_port; }
    // Serve copies the reply once it has read a request, so the bytes for an input must be set
    // before the client connects.
    void SetReply(std::string bytes) {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(bytes);
    }

private:
    // The handshake answer from the WebSocket standard: base64 of the SHA-1 of the client's key
    // joined to a fixed GUID. The 20-byte digest encodes to 28 characters plus a terminating zero,
    // which fits the 64-byte buffer; n counts the 28.
    static std::string AcceptKey(const std::string& key) {
        const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
        unsigned char encoded[64];
        const int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
        return std::string(reinterpret_cast<char*>(encoded), static_cast<size_t>(n));
    }
    static void SendAll(int fd, std::string_view bytes) {
        // send may take part of the bytes, so the view shrinks by what went out. A client that has
        // already hung up ends the loop, and MSG_NOSIGNAL makes that an error return instead of a
        // SIGPIPE that would kill the fuzzer.
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    void Serve() {
        for (;;) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            std::string key;
            const std::string header = "Sec-WebSocket-Key: ";
            // The length is the distance to the line end less the header name. With the header at
            // 100 and its line end at 143, 143 - 100 - 19 leaves a 24-character key. Without the
            // header the key stays empty and the handshake is answered all the same.
            if (const size_t at = request.find(header); at != std::string::npos)
                key = request.substr(at + header.size(), request.find("\r\n", at) - at - header.size());
            std::string reply;
            {
                std::lock_guard lock(m_mutex);
                reply = m_reply;
            }
            SendAll(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Accept: " +
                            AcceptKey(key) + "\r\n\r\n");
            // The input follows the handshake unframed. Half-closing afterwards tells the client
            // the stream has ended, while the read side stays open: closing with unread data could
            // reset the connection and cost the client bytes it has not read yet.
            SendAll(fd, reply);
            ::shutdown(fd, SHUT_WR);
            // Drain what the client still sends (its close frame) until it hangs up.
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(fd);
        }
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::mutex m_mutex;
    std::string m_reply;
};

// Steps frames until done() holds; false after a generous deadline (a hang).
template <class Done> bool StepUntil(engine::Engine& engine, Done done) {
    // The deadline uses real time because the engine runs on a ManualClock, whose time says
    // nothing about how long the server thread has taken. The short sleep in the loop gives that
    // thread a chance to run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        engine.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return true;
}

} // namespace

KESTREL_FUZZ_TARGET(websocket_frame) {
    static const bool quiet = (engine::Log::SetStderrEnabled(false), true);
    (void)quiet;
    // Engine and server are created on the first input and reused by later ones, so an input costs
    // one connection and not a new thread and port.
    static engine::Engine* const loop =
        new engine::Engine({.clock = std::make_shared<engine::ManualClock>()});
    static RawServer* const server = new RawServer();
    server->SetReply(kestrel::fuzz::AsText(data, size));

    auto ws = engine::WebSocket::Create();
    ws->SetMaxMessageSize(1 << 20);
    ws->SetBuffer(64, 4096);
    bool connected = false;
    std::exception_ptr connectError;
    ws->Connect("ws://127.0.0.1:" + std::to_string(server->Port()) + "/", [&](std::exception_ptr error) {
        connectError = error;
        connected = true;
    });
    // A refused or failed connection is a valid outcome and skips the receive part. Getting
    // neither success nor error within the deadline counts as a hang and traps.
    if (!StepUntil(*loop, [&] { return connected; }))
        __builtin_trap();
    if (!connectError) {
        std::vector<uint8_t> buffer(256);
        bool ended = false;
        const bool finished = StepUntil(*loop, [&] {
            // Takes whatever is ready before the next frame. An empty outcome means nothing has
            // arrived yet, so the predicate returns false and StepUntil steps again; an error or a
            // Close message ends the loop. A count above 256 would claim more bytes than the
            // buffer holds.
            while (!ended) {
                auto outcome = ws->TryReceive(buffer);
                if (!outcome)
                    return false;
                if (outcome->error || outcome->result.messageType == engine::WebSocketMessageType::Close)
                    ended = true;
                else if (outcome->result.count > buffer.size())
                    __builtin_trap();
            }
            return true;
        });
        if (!finished)
            __builtin_trap();
    }
    ws->Dispose();
    loop->Step();
    return 0;
}
