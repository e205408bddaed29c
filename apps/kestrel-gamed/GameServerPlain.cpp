/*
 * Serves one accepted plain socket with Nagle's delay turned off, and swallows exceptions so that
 * a failure ends this connection alone.
 */
#include "apps/kestrel-gamed/GameServerWebSocket.h"

namespace kestrel::gamed::sessions {

net::awaitable<void> ServePlain(ServerState& state, net::ip::tcp::socket socket) {
    try {
        socket.set_option(net::ip::tcp::no_delay(true));
        co_await Serve(state, beast::tcp_stream(std::move(socket)));
    } catch (const std::exception&) {
    }
}

} // namespace kestrel::gamed::sessions
