// The WebSocket script's steps over the plain stream.
#include "apps/kestrel-gamed/GameServerWebSocketSteps.h"

namespace kestrel::gamed::sessions {

template net::awaitable<bool> RunStep<PlainStream>(WebSocket<PlainStream>& ws, const Step& step,
                                                   const Request& req);

} // namespace kestrel::gamed::sessions
