// The WebSocket side of a connection, templates over the stream (plain or TLS). The first
// request and the handshake are compiled where each stream is served (GameServerPlain.cpp,
// GameServerTls.cpp); the script's steps and the echo that follows them are declared here
// and compiled for each stream in files of their own (GameServerWebSocketSteps.h), so that
// no one file carries every operation of the WebSocket stream.
#pragma once

#include <utility> // asio's coroutine support uses std::exchange without including it

#include "apps/kestrel-gamed/GameServerSessions.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace kestrel::gamed::sessions {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;

template <class Stream> using WebSocket = websocket::stream<Stream>;

// Runs one step of the script on an accepted connection; false once the step has ended
// the connection (a close or a reset).
template <class Stream>
net::awaitable<bool> RunStep(WebSocket<Stream>& ws, const Step& step, const Request& req);
// Sends every message back as it came until the peer leaves.
template <class Stream> net::awaitable<void> Echo(WebSocket<Stream>& ws);

// Each including file serves one stream type with its own copy.
namespace {

// GCC 12 pairs the coroutine frame's sized delete with the recycling allocator's raw
// ::operator new once these frames are inlined into their caller and warns; the frame's
// own operator new is what allocated them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

template <class Stream>
net::awaitable<void> Answer(Stream& stream, const Request& req, http::status status, const char* type,
                            std::string body) {
    http::response<http::string_body> res{status, req.version()};
    res.set(http::field::content_type, type);
    res.keep_alive(false);
    res.body() = std::move(body);
    res.prepare_payload();
    co_await http::async_write(stream, res, net::use_awaitable);
}

template <class Stream> net::awaitable<void> ServeWebSocket(ServerState& state, Stream stream, Request req) {
    std::vector<Step> steps;
    std::string scriptError;
    try {
        steps = ParseScript(QueryParam(std::string_view(req.target().data(), req.target().size()), "script")
                                .value_or(state.options.script));
    } catch (const std::invalid_argument& e) {
        scriptError = e.what();
    }
    if (!scriptError.empty()) {
        // The client learns why its handshake was refused.
        co_await Answer(stream, req, http::status::bad_request, "text/plain",
                        "kestrel-gamed: " + scriptError + "\n");
        co_return;
    }
    if (!steps.empty() && steps.front().kind == Step::Kind::Http) {
        co_await Answer(stream, req, http::status::ok, "text/html",
                        "<html><body>kestrel-gamed: not a WebSocket endpoint</body></html>\n");
        co_return;
    }
    WebSocket<Stream> ws(std::move(stream));
    ws.auto_fragment(false);
    ws.read_message_max(64ull * 1024 * 1024);
    ws.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "kestrel-gamed"); }));
    // A client sends nothing before the upgrade answer, so the read buffer is empty here.
    co_await ws.async_accept(req, net::use_awaitable);
    {
        std::lock_guard lock(state.mutex);
        ++state.connections;
    }
    for (const Step& step : steps)
        if (!co_await RunStep(ws, step, req))
            co_return;
    co_await Echo(ws);
}

template <class Stream> net::awaitable<void> Serve(ServerState& state, Stream stream) {
    beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    parser.body_limit(1024 * 1024);
    co_await http::async_read(stream, buffer, parser, net::use_awaitable);
    http::request<http::string_body> req = parser.release();
    if (websocket::is_upgrade(req))
        co_await ServeWebSocket(state, std::move(stream), std::move(req));
    else
        co_await ServeHttp(state, stream, buffer, std::move(req));
}

#pragma GCC diagnostic pop

} // namespace

} // namespace kestrel::gamed::sessions
