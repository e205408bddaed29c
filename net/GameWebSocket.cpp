#include "net/GameWebSocket.h"

#include "engine/core/ErrorText.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <coroutine>
#include <cstring>
#include <exception>

namespace {

// A coroutine nobody waits for; an error escaping it lands in the engine log.
struct Detached {
    struct promise_type {
        Detached get_return_object() noexcept { return {}; }
        // The body runs at once on the caller's stack up to its first real wait, and with no final
        // suspend the frame frees itself at the end.
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {
            try {
                // Rethrows the exception in flight so that its type can be told apart; nothing
                // leaves this noexcept function.
                throw;
            } catch (const std::exception& e) {
                engine::Log::Error(fmt::format("GameWebSocket.WebSocketInit failed: {}", e.what()));
            } catch (...) {
                engine::Log::Error("GameWebSocket.WebSocketInit failed with an unknown error");
            }
        }
    };
};

// The general error raised at the end of the failure path: same message, same inner error.
[[noreturn]] void RaiseGeneral(const engine::ErrorText& text) {
    if (!text.innerError)
        throw std::runtime_error(text.message);
    try {
        // The inner error has to be in flight when throw_with_nested runs, as that is what it
        // attaches.
        std::rethrow_exception(text.innerError);
    } catch (...) {
        std::throw_with_nested(std::runtime_error(text.message));
    }
}

} // namespace

struct GameWebSocketLoop {
    static Detached Run(GameWebSocket* self, std::weak_ptr<int> life, uint64_t generation,
                        std::shared_ptr<engine::WebSocket> client, std::string url,
                        std::function<void()> connectCompleteAction);
};

GameWebSocket::GameWebSocket(Links links)
    : recMsgHandler(std::move(links.recMsgHandler)), URL(links.reportUrl), m_links(std::move(links)) {}

GameWebSocket::~GameWebSocket() {
    if (ws)
        ws->Dispose();
}

void GameWebSocket::WebSocketInit(std::string surl, std::function<void()> connectCompleteAction,
                                  std::function<void()> cutupActionIn) {
    cutupAction = std::move(cutupActionIn);
    if (ws) {
        ws->Dispose();
        ws.reset();
    }
    // Makes loops of earlier clients stale: a loop begun with generation 1 finds 2 when it wakes
    // and ends. It must rise before Run is given the number.
    ++m_generation;
    ws = engine::WebSocket::Create();
    ct = {};
    // Header and buffers are set before Run, which begins connecting straight away.
    ws->SetRequestHeader("Cli-Ver", m_links.cliVersion);
    ws->SetBuffer(kClientBufferSize, kClientBufferSize);
    GameWebSocketLoop::Run(this, m_life, m_generation, ws, std::move(surl), std::move(connectCompleteAction));
}

// Parameters are taken by value because the coroutine goes on after WebSocketInit has returned;
// the shared client keeps the socket object alive even when ws is reset.
Detached GameWebSocketLoop::Run(GameWebSocket* self, std::weak_ptr<int> life, uint64_t generation,
                                std::shared_ptr<engine::WebSocket> client, std::string url,
                                std::function<void()> connectCompleteAction) {
    constexpr size_t kSize = GameWebSocket::kMessageBufferSize;
    // False once this GameWebSocket is gone or has moved on to a newer client.
    auto current = [&] { return !life.expired() && self->m_generation == generation; };
    // Names the phase under way for the stack text of the failure report.
    const char* step = "connect";
    std::exception_ptr failure;
    try {
        co_await client->ConnectAsync(url);
        if (!current())
            co_return;
        self->isConnect = true;
        if (self->m_links.console)
            self->m_links.console("websocket connect complete!!!");
        step = "connected callback";
        if (connectCompleteAction)
            connectCompleteAction();
        // The callback may have reconnected or destroyed this object.
        if (!current())
            co_return;

        // One buffer for the connection's life; pieces land in it where the message
        // has got to, so a message is copied once, into what the handler gets.
        auto message = std::make_unique_for_overwrite<uint8_t[]>(kSize);
        size_t position = 0;
        for (;;) {
            step = "receive";
            // Each piece is received behind the last: after 1000 bytes the next lands at offset
            // 1000, with kSize - 1000 left.
            const engine::WebSocketReceiveResult result =
                co_await client->ReceiveFrame({message.get() + position, kSize - position});
            if (!current())
                co_return;
            if (client->State() != engine::WebSocketState::Open) {
                engine::Log::Error(fmt::format("---------- 网络异常：ws.State:{} ------------",
                                               engine::WebSocketStateName(client->State())));
                continue;
            }
            self->netCutTime = GameWebSocket::kNetCutTime;
            position += result.count;
            if (!result.endOfMessage) {
                // A full buffer is an error only while the message goes on; one of exactly kSize
                // bytes that ends here is delivered.
                if (position == kSize)
                    throw engine::WebSocketError(
                        fmt::format("server message longer than the {}-byte message buffer", kSize));
                continue;
            }
            // Reset on every message end, handler or not, so messages never pile up.
            std::vector<uint8_t> bytes(message.get(), message.get() + position);
            position = 0;
            if (!self->recMsgHandler)
                continue;
            // An exception from the handler also takes the failure path and ends the loop.
            step = "recMsgHandler";
            // A copy: the handler may replace recMsgHandler while it runs.
            const auto handler = self->recMsgHandler;
            handler(std::move(bytes));
            if (!current())
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A replaced or destroyed connection ends quietly: its failure is not this object's.
    if (!current())
        co_return;
    const engine::ErrorText text = engine::ErrorText::Of(failure);
    const std::string stack = fmt::format("   at GameWebSocket.WebSocketInit ({})", step);
    engine::Log::Error(" ------ Message：" + text.message + "，" +
                       fmt::format("InnerException：{0}，", text.inner) + "StackTrace:" + stack + " ");
    self->isConnect = false;
    if (self->m_links.runReport)
        self->m_links.runReport(
            GameWebSocket::PostThrowRequest(self->URL, text.message, stack, self->m_links.callHotFix));
    // Ends in Detached's unhandled_exception, which logs it, so it does not reach the caller of
    // WebSocketInit.
    RaiseGeneral(text);
}

// Without a client the error goes to whoever runs the task.
engine::Task GameWebSocket::sendMsgToServe(std::vector<uint8_t> bytes) {
    if (!ws)
        throw std::runtime_error("GameWebSocket.sendMsgToServe: no connection; WebSocketInit has not run");
    ws->Send(std::move(bytes), engine::WebSocketMessageType::Binary);
    co_await engine::NextFrame{};
}
