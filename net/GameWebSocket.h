// GameWebSocket: the client's one connection to the game server. Hot-fix code opens it
// with WebSocketInit, sends whole binary messages with sendMsgToServe and gets every
// complete server message through recMsgHandler. Any failure of the connection logs
// one line, clears isConnect and posts the exception report (PostThrowRequest).
//
//   auto socket = std::make_unique<GameWebSocket>(GameWebSocket::Links{
//       .recMsgHandler = [](std::vector<uint8_t> bytes) { ... },
//       .runReport = [root](engine::Task report) { root->StartTask(std::move(report), "PostThrowRequest"); },
//       .reportUrl = "http://127.0.0.1:9000/dev/exception",
//       .cliVersion = "App v1.0.0 Res v1.0.2"});
//   socket->WebSocketInit("ws://127.0.0.1:9000/", onConnected, onCut);
//   root->StartTask(socket->sendMsgToServe(bytes), "sendMsgToServe");
//
// Everything here runs on the main thread. What it needs from the client is handed to it
// when it is made (Links): the receive handler, the runner of the exception report and its
// address (the settings' exception endpoint), the "Cli-Ver" text, the on-screen console and
// the calls into hot-fix code. Without a report runner no report is posted; without
// hot-fix calls the report carries uid 0 and no token.
#pragma once

#include "engine/core/Task.h"
#include "engine/net/WebSocket.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Connect and send take it; it never cancels anything.
struct CancellationToken {};

class GameWebSocket {
public:
    static constexpr size_t kMessageBufferSize = 4 * 1024 * 1024;
    static constexpr size_t kClientBufferSize = 4096;
    static constexpr float kNetCutTime = 60;
    static constexpr const char* kHotFixMain = "HotFix_Kestrel.HotFix_Main";

    // Calls a static method without arguments of hot-fix code by type and method name and
    // gives its result as text; nullopt when the type, the method or the runtime is missing.
    using HotFixCall =
        std::function<std::optional<std::string>(std::string_view typeName, std::string_view method)>;

    // What the client hands the connection when it makes it.
    struct Links {
        // Each complete server message (becomes recMsgHandler).
        std::function<void(std::vector<uint8_t>)> recMsgHandler;
        // Starts the exception report as a frame-stepped task of the root component.
        std::function<void(engine::Task report)> runReport;
        // Where the report is posted (becomes URL).
        std::string reportUrl;
        // The value of the "Cli-Ver" handshake header.
        std::string cliVersion;
        // One line on the on-screen debug console, when there is one.
        std::function<void(const std::string& line)> console;
        // The player's id and token for the report.
        HotFixCall callHotFix;
    };

    explicit GameWebSocket(Links links = {});
    ~GameWebSocket();
    GameWebSocket(const GameWebSocket&) = delete;
    GameWebSocket& operator=(const GameWebSocket&) = delete;

    std::shared_ptr<engine::WebSocket> ws;
    CancellationToken ct;
    std::function<void(std::vector<uint8_t>)> recMsgHandler;
    bool isConnect = false;
    float netCutTime = kNetCutTime;
    std::function<void()> cutupAction;
    std::string URL;

    // (Re)connects and runs the receive loop; returns at once. A client it replaces is
    // disposed, and that client's loop ends without touching this object.
    void WebSocketInit(std::string surl, std::function<void()> connectCompleteAction,
                       std::function<void()> cutupAction);
    // Sends the bytes as one binary message, waits one frame and ends; the outcome of
    // the send is not observed.
    engine::Task sendMsgToServe(std::vector<uint8_t> bytes);
    // The exception report: a form POST of uid, token, msg and stack to url; uid and token
    // come from hot-fix code through callHotFix (uid 0 and no token without it).
    static engine::Task PostThrowRequest(std::string url, std::string msg, std::string stack,
                                         HotFixCall callHotFix = {});

    // What the connection was handed when it was made (the receive handler now lives in
    // recMsgHandler, the report address in URL).
    const Links& links() const { return m_links; }

    // The form body of the report, fields in order and URL-encoded.
    static std::string ThrowRequestForm(int32_t uid, std::string_view token, std::string_view msg,
                                        std::string_view stack);

private:
    friend struct GameWebSocketLoop;
    Links m_links;
    std::shared_ptr<int> m_life = std::make_shared<int>(0); // loops hold it weakly
    uint64_t m_generation = 0;
};
