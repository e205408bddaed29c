// The game server's connections, split by what they speak so that no one file carries every
// instantiation of the HTTP, WebSocket and TLS stream templates.
#pragma once

#include "apps/kestrel-gamed/GameServerScript.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

namespace kestrel::gamed::sessions {

using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
using Request = boost::beast::http::request<boost::beast::http::string_body>;

// Answers HTTP requests (reports in, the report listing out) until the peer stops keeping
// the connection alive.
boost::asio::awaitable<void> ServeHttp(ServerState& state, PlainStream& stream,
                                       boost::beast::flat_buffer& buffer, Request req);
boost::asio::awaitable<void> ServeHttp(ServerState& state, TlsStream& stream,
                                       boost::beast::flat_buffer& buffer, Request req);

// One accepted connection, plain or TLS: its first request decides between WebSocket and
// HTTP. A peer that leaves, resets or speaks nonsense only ends its own connection.
boost::asio::awaitable<void> ServePlain(ServerState& state, boost::asio::ip::tcp::socket socket);
boost::asio::awaitable<void> ServeTls(ServerState& state, boost::asio::ssl::context& tls,
                                      boost::asio::ip::tcp::socket socket);

} // namespace kestrel::gamed::sessions
