/*
 * Answers HTTP on a connection whose first request has already been read. Both ServeHttp overloads
 * pass to one template, which builds a reply from the method and path, sends it and reads the next
 * request until one does not ask for keep-alive. A read or write error is thrown out of the
 * coroutine to the caller.
 */
#include <utility> // asio's coroutine support uses std::exchange without including it

#include "apps/kestrel-gamed/GameServerSessions.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

namespace kestrel::gamed::sessions {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace {

template <class Stream> bool FromThisMachine(Stream& stream) {
    boost::system::error_code ec;
    // The lowest layer is the TCP stream itself, also beneath TLS. If the peer's address cannot be
    // read, the peer counts as foreign.
    const auto peer = beast::get_lowest_layer(stream).socket().remote_endpoint(ec);
    return !ec && IsLocalPeer(peer.address().to_string());
}

template <class Stream>
net::awaitable<void> ServeHttpOn(ServerState& state, Stream& stream, beast::flat_buffer& buffer,
                                 Request req) {
    for (;;) {
        http::response<http::string_body> res;
        res.version(req.version());
        res.keep_alive(req.keep_alive());
        res.set(http::field::server, "kestrel-gamed");
        const std::string_view target(req.target().data(), req.target().size());
        // Without a '?' find gives npos and substr keeps the whole target. Both views point into
        // req, so they are valid only until req is replaced at the end of the pass.
        const std::string_view path = target.substr(0, target.find('?'));
        if (path.ends_with("/exception") && req.method() == http::verb::post) {
            state.AddReport(req.body());
            res.result(http::status::ok);
            res.set(http::field::content_type, "application/json");
            res.body() = R"({"code":0,"msg":"ok"})";
        } else if (path == "/reports" && req.method() == http::verb::get && !FromThisMachine(stream)) {
            // The reports carry players' data: only this machine may list them.
            res.result(http::status::forbidden);
            res.set(http::field::content_type, "text/plain");
            res.body() = "kestrel-gamed: reports are listed to this machine only\n";
        } else if (path == "/reports" && req.method() == http::verb::get) {
            // Only local peers get here, as the branch above has taken the other GETs. The lock
            // keeps AddReport from changing the list during the copy and is released before the
            // co_await below.
            std::lock_guard lock(state.mutex);
            res.result(http::status::ok);
            res.set(http::field::content_type, "application/x-ndjson");
            for (const auto& line : state.maskedReports)
                res.body() += line + "\n";
        } else {
            res.result(http::status::not_found);
            res.set(http::field::content_type, "text/plain");
            res.body() = "not found\n";
        }
        // Must follow the body: it sets the Content-Length, by which a client that keeps the
        // connection open finds the end of the reply.
        res.prepare_payload();
        co_await http::async_write(stream, res, net::use_awaitable);
        if (!req.keep_alive())
            co_return;
        // A parser holds one message, so each request needs a new one, while buffer is kept
        // because it may already hold the start of the next request. A body over 1 MiB makes the
        // read throw.
        http::request_parser<http::string_body> parser;
        parser.body_limit(1024 * 1024);
        co_await http::async_read(stream, buffer, parser, net::use_awaitable);
        req = parser.release();
    }
}

} // namespace

net::awaitable<void> ServeHttp(ServerState& state, PlainStream& stream, beast::flat_buffer& buffer,
                               Request req) {
    // req moves into the coroutine's own frame, but state, stream and buffer stay references, so
    // the caller must keep them alive until the awaitable has finished.
    return ServeHttpOn(state, stream, buffer, std::move(req));
}

net::awaitable<void> ServeHttp(ServerState& state, TlsStream& stream, beast::flat_buffer& buffer,
                               Request req) {
    return ServeHttpOn(state, stream, buffer, std::move(req));
}

} // namespace kestrel::gamed::sessions
