// Main's Net section: the game-server connection it makes at the hot-fix entry, and the
// facade members through which hot-fix code opens it and sends on it.
#include "launcher/Main.h"

#include "engine/core/Log.h"
#include "hotfix/HotFixHost.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "net/GameWebSocket.h"
#include "ui/DebugMessage.h"

void Main::CreateGameWebSocket() {
    const engine::Ref<Main> self = this;
    gameWebSocket = std::make_shared<GameWebSocket>(GameWebSocket::Links{
        // Server messages go straight to hot-fix code, not through Main.
        .recMsgHandler = &HotFixHost::recMsgHandler,
        .runReport =
            [self](engine::Task report) {
                if (Main* main = self.Get())
                    main->StartTask(std::move(report), "PostThrowRequest");
            },
        .reportUrl = DataManager::ErrCollectUrl(),
        .cliVersion = "App " + DataManager::ApkVersion() + " Res v" +
                      CoolFramework::HotLoadManager::LocalVersion.version,
        .console =
            [](const std::string& line) {
                if (auto* console = CoolFramework::DebugMessage::Instance())
                    console->Print(line);
            },
        .callHotFix = &HotFixHost::CallStaticText,
    });
}

// Hot-fix code's calls through the facade: quietly nothing before the entry made the
// connection (the members of the same names below log that case).
bool Main::ConnectGameServer(const std::string& address, std::function<void()> connected,
                             std::function<void()> disconnected) {
    if (gameWebSocket)
        gameWebSocket->WebSocketInit(address, std::move(connected), std::move(disconnected));
    return true;
}

bool Main::SendToGameServer(std::vector<uint8_t> bytes) {
    if (gameWebSocket)
        StartTask(gameWebSocket->sendMsgToServe(std::move(bytes)), "sendMsgToServe");
    return true;
}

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
