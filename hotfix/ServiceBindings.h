// Internal calls behind the host classes that hot-fix code calls directly: ResLoader,
// AssetBundleRes, GameWebSocket, CommonObjectPool, DebugMessage and the road search
// (managed/KestrelHost/Services.cs). The game-server connection is the root's, reached
// through the facade it handed to HotFixHost.
//
//   ServiceBindings::Register();
#pragma once

struct ServiceBindings {
    // Registers the internal calls (once per process).
    static void Register();
};
