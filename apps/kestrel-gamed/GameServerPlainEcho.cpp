// The WebSocket echo over the plain stream.
#include "apps/kestrel-gamed/GameServerWebSocketSteps.h"

namespace kestrel::gamed::sessions {

template net::awaitable<void> Echo<PlainStream>(WebSocket<PlainStream>& ws);

} // namespace kestrel::gamed::sessions
