// GameServer: the game server for demos and tests. One port speaks both WebSocket
// (ws:// or, with a certificate, wss://) and HTTP.
//
// WebSocket: each connection first plays its push script, then echoes every message it
// receives (same type). The script comes from the address's query ("?script=...") or,
// without one, from the server's default. Steps, comma-separated:
//   msg:N          one message of N bytes in one frame
//   frag:N:K       one message of N bytes in K frames
//   burst:C:N      C messages of N bytes each
//   text:T         one text message T
//   header:NAME    one text message holding the handshake's request header NAME
//   oversize       one message of 4,194,305 bytes
//   delay:MS       wait MS milliseconds
//   close          a close frame (1000); the connection ends after the peer's answer
//   reset          an abrupt TCP reset
//   http           (first step only) answer the handshake with a plain HTTP 200 page
// Byte i of every pushed binary message is i % 251. A script that does not parse is
// answered with HTTP 400 naming the bad step.
//
// HTTP: a POST to any path ending in /exception (the report addresses of the server
// sets look like /dev/exception) takes the exception-report form (URL-encoded); every
// report is kept, in field order, as one JSON line: whole in memory (Reports()), and
// with the login token masked as "***" in the reports file and in the answer to
// GET /reports, which only this machine may ask (others get 403).
//
// A script is bounded: at most 16 MiB a message, 100,000 messages a burst or frames a
// message, 64 MiB a script and 60 s a delay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::gamed {

struct GameServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 0; // 0: any free port
    std::string script;
    std::string reportsFile;
    std::string certFile; // PEM; with keyFile, every connection is TLS
    std::string keyFile;
    int threads = 1;
};

class GameServer {
public:
    explicit GameServer(GameServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds and starts serving on background threads; throws when it cannot bind.
    void Start();
    void Stop();
    uint16_t Port() const;
    std::string Url(const std::string& pathAndQuery = "/") const; // ws:// or wss://

    // Reports received so far, one JSON object text each, token included.
    std::vector<std::string> Reports() const;
    size_t ConnectionCount() const; // WebSocket connections accepted so far

    // Byte i of pushed messages.
    static uint8_t PatternByte(size_t i) { return static_cast<uint8_t>(i % 251); }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Whether a peer address is this machine (loopback, also as an IPv4-mapped IPv6 address):
// only such peers may list the reports.
bool IsLocalPeer(const std::string& address);

// Parses the URL-encoded form body; the fields keep their order.
std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body);

} // namespace kestrel::gamed
