// The WebSocket echo over the TLS stream.
#include "apps/kestrel-gamed/GameServerWebSocketSteps.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace kestrel::gamed::sessions {

template net::awaitable<void> Echo<TlsStream>(WebSocket<TlsStream>& ws);

} // namespace kestrel::gamed::sessions
