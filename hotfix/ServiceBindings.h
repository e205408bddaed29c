// Internal calls behind the host classes that hot-fix code calls directly: ResLoader,
// AssetBundleRes, GameWebSocket, CommonObjectPool, DebugMessage and the road search
// (managed/KestrelHost/Services.cs). Main's connection is reached through a hook the
// root component sets, so these bindings do not depend on Main.
//
//   ServiceBindings::currentWebSocket = [] { return main->gameWebSocket.get(); };
//   ServiceBindings::Register();
#pragma once

#include <functional>

class GameWebSocket;

struct ServiceBindings {
    // Main's game-server connection, or nullptr when there is none.
    static inline std::function<GameWebSocket*()> currentWebSocket;
    // Registers the internal calls (once per process).
    static void Register();
};
