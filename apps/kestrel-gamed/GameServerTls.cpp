/*
 * Wraps one accepted socket in TLS and finishes the server's side of the handshake before Serve
 * reads the first request. A failed handshake throws like any later error, and the catch ends this
 * connection alone.
 */
#include "apps/kestrel-gamed/GameServerWebSocket.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace kestrel::gamed::sessions {

net::awaitable<void> ServeTls(ServerState& state, net::ssl::context& tls, net::ip::tcp::socket socket) {
    try {
        socket.set_option(net::ip::tcp::no_delay(true));
        TlsStream stream(beast::tcp_stream(std::move(socket)), tls);
        co_await stream.async_handshake(net::ssl::stream_base::server, net::use_awaitable);
        co_await Serve(state, std::move(stream));
    } catch (const std::exception&) {
    }
}

} // namespace kestrel::gamed::sessions
