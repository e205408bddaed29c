// Main's Net section: the facade members through which hot-fix code opens the
// game-server connection and sends on it. The connection itself (gameWebSocket, with
// Main's recMsgHandler as receive callback) is created at the hot-fix entry.
#include "engine/core/Log.h"
#include "launcher/Main.h"
#include "net/GameWebSocket.h"

void Main::initWebSocket(const std::string& address, std::function<void()> connected,
                         std::function<void()> disconnected) {
    if (!gameWebSocket) {
        engine::Log::Error("Main.initWebSocket: no game-server connection before the hot-fix entry; " +
                           address + " not opened");
        return;
    }
    gameWebSocket->WebSocketInit(address, std::move(connected), std::move(disconnected));
}

void Main::sendMsg(std::vector<uint8_t> bytes) {
    if (!gameWebSocket) {
        engine::Log::Error(
            "Main.sendMsg: no game-server connection before the hot-fix entry; message dropped");
        return;
    }
    StartTask(gameWebSocket->sendMsgToServe(std::move(bytes)), "sendMsgToServe");
}
