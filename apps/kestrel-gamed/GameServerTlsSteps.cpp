// The WebSocket script's steps over the TLS stream.
#include "apps/kestrel-gamed/GameServerWebSocketSteps.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace kestrel::gamed::sessions {

template net::awaitable<bool> RunStep<TlsStream>(WebSocket<TlsStream>& ws, const Step& step,
                                                 const Request& req);

} // namespace kestrel::gamed::sessions
