// The WebSocket side of a connection, a template over the stream (plain or TLS); only the
// two files that serve those streams include it.
#pragma once

#include <utility> // asio's coroutine support uses std::exchange without including it

#include "apps/kestrel-gamed/GameServerSessions.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>

namespace kestrel::gamed::sessions {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;

// Each including file serves one stream type with its own copy.
namespace {

// GCC 12 pairs the coroutine frame's sized delete with the recycling allocator's raw
// ::operator new once these frames are inlined into their caller and warns; the frame's
// own operator new is what allocated them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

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
        http::response<http::string_body> res{http::status::bad_request, req.version()};
        res.set(http::field::content_type, "text/plain");
        res.keep_alive(false);
        res.body() = "kestrel-gamed: " + scriptError + "\n";
        res.prepare_payload();
        co_await http::async_write(stream, res, net::use_awaitable);
        co_return;
    }
    if (!steps.empty() && steps.front().kind == Step::Kind::Http) {
        http::response<http::string_body> res{http::status::ok, req.version()};
        res.set(http::field::content_type, "text/html");
        res.keep_alive(false);
        res.body() = "<html><body>kestrel-gamed: not a WebSocket endpoint</body></html>\n";
        res.prepare_payload();
        co_await http::async_write(stream, res, net::use_awaitable);
        co_return;
    }
    websocket::stream<Stream> ws(std::move(stream));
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
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Kind::Msg:
            ws.binary(true);
            co_await ws.async_write(net::buffer(Pattern(step.size)), net::use_awaitable);
            break;
        case Step::Kind::Burst: {
            // The frames go out in large writes, as a busy server's would: nothing else
            // writes on this connection while the script runs, and a write per small
            // message would make this server, not the client, the limit of a burst.
            const auto bytes = Pattern(step.size);
            std::vector<uint8_t> batch;
            for (size_t i = 0; i < step.count; ++i) {
                AppendBinaryFrame(batch, bytes);
                if (batch.size() >= kBurstWrite || i + 1 == step.count) {
                    co_await net::async_write(ws.next_layer(), net::buffer(batch), net::use_awaitable);
                    batch.clear();
                }
            }
            break;
        }
        case Step::Kind::Frag: {
            ws.binary(true);
            const auto bytes = Pattern(step.size);
            for (size_t k = 0; k < step.count; ++k) {
                const size_t from = step.size * k / step.count, to = step.size * (k + 1) / step.count;
                co_await ws.async_write_some(k + 1 == step.count, net::buffer(bytes.data() + from, to - from),
                                             net::use_awaitable);
            }
            break;
        }
        case Step::Kind::Text:
            ws.text(true);
            co_await ws.async_write(net::buffer(step.text), net::use_awaitable);
            break;
        case Step::Kind::Header: {
            ws.text(true);
            const auto field = req[step.text];
            const std::string value(field.data(), field.size());
            co_await ws.async_write(net::buffer(value), net::use_awaitable);
            break;
        }
        case Step::Kind::Delay: {
            net::steady_timer timer(co_await net::this_coro::executor);
            timer.expires_after(std::chrono::milliseconds(step.size));
            co_await timer.async_wait(net::use_awaitable);
            break;
        }
        case Step::Kind::Close: {
            co_await ws.async_close(websocket::close_code::normal, net::use_awaitable);
            beast::flat_buffer drain;
            boost::system::error_code ec;
            while (!ec)
                co_await ws.async_read(drain, net::redirect_error(net::use_awaitable, ec));
            co_return;
        }
        case Step::Kind::Reset: {
            auto& socket = beast::get_lowest_layer(ws).socket();
            socket.set_option(net::socket_base::linger(true, 0));
            socket.close();
            co_return;
        }
        case Step::Kind::Http:
            break;
        }
    }
    beast::flat_buffer message;
    for (;;) {
        co_await ws.async_read(message, net::use_awaitable);
        ws.text(ws.got_text());
        co_await ws.async_write(message.data(), net::use_awaitable);
        message.consume(message.size());
    }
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
