// Our side of the WebSocket benchmark: GameWebSocket on a free-running engine loop,
// with the same command line and output as tests/peers/ws-client-bench.js, so
// websocket_compare.sh can run both against one kestrel-gamed and print ratios.
//   websocket_compare recv URL COUNT        -> "elapsed_ms N"
//   websocket_compare echo URL COUNT SIZE   -> "median_us N p99_us N"
//   websocket_compare recv-library URL COUNT -> "elapsed_ms N": the WebSocket library
//       alone reading on one thread as our client's network thread reads, no engine,
//       no hand-over: the floor under "recv".
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/WebSocketLayers.h"
#include "net/GameWebSocket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Adds no behaviour of its own; it exists so that sendOne has a component to start its send task
// on.
struct Root : engine::Behaviour {};

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// ws://HOST:PORT/TARGET only; the floor is measured on plain connections. It reads as
// our client's network thread does: the same layers (the stream on the thread's own
// executor type under ReadAhead, the read handler on a TrampolineExecutor), the same
// first read size (GameWebSocket's receive buffer) and the same growth of the pieces of
// a long message, so the difference to "recv" is what we add: the hand-over to the main
// thread, the engine's frames and GameWebSocket's copy of each message.
int ReceiveWithTheLibraryAlone(const std::string& url, size_t count) {
    namespace beast = boost::beast;
    namespace net = boost::asio;
    using Stream = beast::basic_stream<net::ip::tcp, net::io_context::executor_type>;
    const std::string rest = url.substr(url.find("//") + 2);
    const size_t slash = std::min(rest.find('/'), rest.size());
    const std::string authority = rest.substr(0, slash),
                      target = slash < rest.size() ? rest.substr(slash) : "/";
    const size_t colon = authority.rfind(':');
    const auto start = Clock::now();
    net::io_context context;
    net::ip::tcp::resolver resolver(context);
    beast::websocket::stream<engine::wslayers::ReadAhead<Stream>> ws(context.get_executor());
    const auto trampoline = std::make_shared<engine::wslayers::Trampoline>(context);
    const engine::wslayers::TrampolineExecutor onTrampoline(trampoline.get());
    beast::get_lowest_layer(ws).connect(
        resolver.resolve(authority.substr(0, colon), authority.substr(colon + 1)));
    beast::get_lowest_layer(ws).socket().set_option(net::ip::tcp::no_delay(true));
    ws.auto_fragment(false);
    ws.read_message_max(GameWebSocket::kMessageBufferSize);
    ws.handshake(authority, target);
    constexpr size_t kFirst = GameWebSocket::kClientBufferSize, kMaxPiece = 1024 * 1024;
    size_t chunk = kFirst;
    std::vector<uint8_t> buffer(chunk);
    size_t received = 0;
    std::function<void(beast::error_code, size_t)> onRead = [&](beast::error_code ec, size_t n) {
        if (ec) {
            std::fprintf(stderr, "websocket_compare: %s\n", ec.message().c_str());
            return;
        }
        if (ws.is_message_done()) {
            ++received;
            chunk = kFirst;
        } else if (n == buffer.size()) {
            chunk = std::min(chunk * 2, kMaxPiece);
        }
        buffer.resize(chunk);
        if (received < count)
            ws.async_read_some(net::buffer(buffer), net::bind_executor(onTrampoline, onRead));
    };
    ws.async_read_some(net::buffer(buffer), net::bind_executor(onTrampoline, onRead));
    context.run();
    if (received < count)
        return 1;
    std::printf("elapsed_ms %.3f\n", Micros(Clock::now() - start) / 1000);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: websocket_compare recv|echo URL COUNT [SIZE]\n");
        return 2;
    }
    const std::string mode = argv[1], url = argv[2];
    const size_t count = std::stoul(argv[3]);
    const size_t size = argc > 4 ? std::stoul(argv[4]) : 100;
    if (mode == "recv-library")
        return ReceiveWithTheLibraryAlone(url, count);

    engine::Log::SetStderrEnabled(true);
    engine::Engine engine;
    Root* root = engine::GameObject::Create("Main")->AddComponent<Root>();
    GameWebSocket socket;
    bool failed = false;

    const auto start = Clock::now();
    size_t received = 0;
    std::vector<double> samples;
    // One timestamp is enough because echo keeps a single message in flight: the next send waits
    // for the previous reply.
    Clock::time_point sentAt;
    const std::vector<uint8_t> payload(size, 7);
    auto sendOne = [&] {
        sentAt = Clock::now();
        root->StartTask(socket.sendMsgToServe(payload), "sendMsgToServe");
    };
    if (mode == "recv") {
        socket.recMsgHandler = [&](std::vector<uint8_t>) {
            // Equality rather than >=, so messages arriving after the last counted one don't print
            // a second result.
            if (++received == count)
                std::printf("elapsed_ms %.3f\n", Micros(Clock::now() - start) / 1000);
        };
        socket.WebSocketInit(url, nullptr, nullptr);
    } else if (mode == "echo") {
        socket.recMsgHandler = [&](std::vector<uint8_t>) {
            samples.push_back(Micros(Clock::now() - sentAt));
            if (samples.size() < count)
                sendOne();
        };
        socket.WebSocketInit(url, sendOne, nullptr);
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    // A missing connection is tolerated for the first five seconds and counts as failure after
    // that. In recv mode samples stays empty and in echo mode received stays 0, so one count test
    // matters in each.
    engine.Run({.targetFps = 0, .until = [&] {
                    failed = failed || (!socket.isConnect && Clock::now() - start > std::chrono::seconds(5));
                    return failed || received >= count || samples.size() >= count;
                }});
    if (failed) {
        std::fprintf(stderr, "websocket_compare: the connection failed\n");
        return 1;
    }
    if (mode == "echo") {
        std::sort(samples.begin(), samples.end());
        // Truncates q times the sample count to an index: 250 samples give 125 for the median and
        // 247 for p99. The min keeps a q of 1 inside the vector.
        auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * samples.size()))]; };
        std::printf("median_us %.1f p99_us %.1f\n", at(0.5), at(0.99));
    }
    return 0;
}
